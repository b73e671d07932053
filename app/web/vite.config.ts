import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The build output is embedded into the desktop executable (app/dist).
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        // The screens after sign-in travel as one chunk, fetched once the
        // first screen is up: the start-up script stays small, and one chunk
        // compresses better than twenty.
        manualChunks(id: string) {
          if (/\/src\/screens\/(?!signin\/|gate\/)/.test(id)) return 'screens';
          return undefined;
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
