import { runnerImport } from 'vite';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The sign-in card sets its text in every weight of Inter. Asked for in the
// page's head, the fonts load with the stylesheet, instead of after the
// card's first layout, which would then be laid out again.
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

// The page document runs no script of its own: any script in it would hold
// the first paint back until it had run. The window runs the start-up
// scripts once the first frame is drawn (public/first-screen.js loads the
// entry last), so the document only names its entry module; the module's
// preloads go with it, as the entry's own imports fetch them. The stylesheet
// comes after the fonts' preloads: the first layout, which follows the
// stylesheet, then finds the card's fonts loaded and lays its text out once,
// without looking through the system's fonts for stand-ins.
function entryAfterFirstPaint(): Plugin {
  return {
    name: 'bukira-entry-after-first-paint',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const entry = /<script type="module" crossorigin src="([^"]+)"><\/script>\s*/;
        const stylesheet = /<link rel="stylesheet"[^>]*>\s*/;
        const foundEntry = entry.exec(html);
        const foundStylesheet = stylesheet.exec(html);
        if (!foundEntry || !foundStylesheet) throw new Error('the page document has no entry module or stylesheet');
        return html
          .replace(entry, '')
          .replace(stylesheet, '')
          .replace(/<link rel="modulepreload"[^>]*>\s*/g, '')
          .replace(
            '</head>',
            `  ${foundStylesheet[0].trim()}\n    <meta name="bukira-entry" content="${foundEntry[1]}">\n  </head>`,
          );
      },
    },
  };
}

// The sign-in card, rendered from its component, goes into the page document
// beside the start-up screen (the window shows one of them): a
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
  plugins: [react(), carrySignInCard(), preloadFirstScreenFonts(), entryAfterFirstPaint()],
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
