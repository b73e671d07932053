import { runnerImport } from 'vite';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The sign-in card sets its text in every weight of Inter. Asked for in the
// page's head, the fonts load while the script is still being read, instead
// of after the card's first layout, which would then be laid out again.
function preloadFirstScreenFonts(): Plugin {
  return {
    name: 'bukira-preload-fonts',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const fonts = Object.values(context.bundle ?? {}).filter(
          (file) => file.type === 'asset' && /^assets\/inter-latin-\d+-normal-.*\.woff2$/.test(file.fileName),
        );
        return fonts.map((file) => ({
          tag: 'link',
          attrs: { rel: 'preload', href: `/${file.fileName}`, as: 'font', type: 'font/woff2', crossorigin: '' },
          injectTo: 'head' as const,
        }));
      },
    },
  };
}

// The sign-in card, rendered from its component, goes into the page document
// beside the start-up screen (public/first-screen.js shows one of them): a
// signed-out start has the finished card in its first frame, and the page's
// script takes the same markup over (src/startPage.tsx).
function carrySignInCard(): Plugin {
  let root = '';
  return {
    name: 'bukira-signin-card',
    configResolved(config) {
      root = config.root;
    },
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => writeSignInCard(root, html),
    },
  };
}

// The card's modules read browser storage and the network state when they
// load; at build time they find an empty storage and a connection.
async function writeSignInCard(root: string, html: string): Promise<string> {
  const standIns: Record<string, unknown> = {
    localStorage: { getItem: () => null, setItem: () => undefined, removeItem: () => undefined },
    navigator: { onLine: true },
  };
  const added = Object.keys(standIns).filter((name) => !(name in globalThis));
  for (const name of added) Object.assign(globalThis, { [name]: standIns[name] });
  try {
    const { module } = await runnerImport<{ withSignInCard: (html: string) => string }>(
      `${root}/src/screens/signin/signInMarkup.tsx`,
      { configFile: false, root, logLevel: 'error' },
    );
    return module.withSignInCard(html);
  } finally {
    for (const name of added) Reflect.deleteProperty(globalThis, name);
  }
}

// The build output is embedded into the desktop executable (app/dist).
export default defineConfig({
  plugins: [react(), carrySignInCard(), preloadFirstScreenFonts()],
  base: '/',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        // The entry only loads the styles and the start-up script, which
        // holds what the page's start imports (the shell, the sign-in, the
        // organisation gate and the page library); the screens after sign-in
        // travel as one chunk (it compresses better than twenty), fetched
        // once the first screen is up. The start-up code is claimed first: a
        // group takes its modules' imports with it, so the screens' chunk
        // would otherwise take the page library and the store, and the start
        // would load and run every screen before the first one.
        codeSplitting: {
          groups: [
            // The loader of a chunk's styles, which both the entry and the
            // start-up script call: kept apart, or the entry would import the
            // start-up script to reach it.
            { name: 'load', test: /vite\/preload-helper/, priority: 3 },
            { name: 'start', test: /\/src\/startPage\.tsx$/, priority: 2 },
            { name: 'screens', test: /\/src\/screens\/(?!signin\/|gate\/)/, priority: 1 },
          ],
        },
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    css: false,
    // Screen tests render whole pages; on a busy machine one can take several seconds.
    testTimeout: 20_000,
  },
});
