// Files read as text by the tests (Vite's `?raw` import).
declare module '*?raw' {
  const text: string;
  export default text;
}
