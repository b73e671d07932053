import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// Screens are fetched on demand, and a busy machine compiles a module the
// first time a test run fetches it: waits for what a screen shows get time
// for that.
configure({ asyncUtilTimeout: 5000 });
