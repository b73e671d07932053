// Marking a tax payment reloads the whole front-end, which then starts again
// as at launch on its default page.
export function reloadFrontEnd(): void {
  window.location.reload();
}
