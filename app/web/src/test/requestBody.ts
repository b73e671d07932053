// Texts the page made into Blobs, read back (jsdom's Blob has no text():
// read as the page's FileReader does).
export function blobText(blob: Blob): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(blob);
  });
}

// The JSON a faked fetch was sent, its body a text or a Blob.
export async function sentJson(init: RequestInit): Promise<unknown> {
  const { body } = init;
  return JSON.parse(body instanceof Blob ? await blobText(body) : (body as string));
}
