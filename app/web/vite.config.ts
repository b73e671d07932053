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

// The build output is embedded into the desktop executable (app/dist).
export default defineConfig({
  plugins: [react(), preloadFirstScreenFonts()],
  base: '/',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        // The start-up script holds what the entry imports (the shell, the
        // sign-in, the organisation gate and the page library); the screens
        // after sign-in travel as one chunk (it compresses better than
        // twenty), fetched once the first screen is up. The start-up code is
        // claimed first: a group takes its modules' imports with it, so the
        // screens' chunk would otherwise take the page library and the store,
        // and the start would load and run every screen before the first one.
        codeSplitting: {
          groups: [
            { name: 'start', tags: ['$initial'], priority: 2 },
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
