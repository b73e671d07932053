import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

// Every money, quantity or count field is an AmountInput, read by readAmount
// (readCount for a whole number: a year, months): a number field drops
// "1.500.000", and Number() reads "6.000" as 6, "16.5" as a fraction the
// field never asked for and "12.500,50" as nothing.
const typedNumbers = [
  {
    selector: "JSXAttribute[name.name='type'][value.value='number']",
    message: 'Amounts are typed in AmountInput (components/AmountInput.tsx), not in a number field.',
  },
  {
    selector: "MemberExpression[property.name='valueAsNumber']",
    message: 'Amounts are read by readAmount (components/amount.ts).',
  },
  {
    selector: "CallExpression[callee.name='parseFloat'], MemberExpression[object.name='Number'][property.name=/^parse/]",
    message: 'Amounts are read by readAmount (components/amount.ts).',
  },
];

// A text turned into a number anywhere but in the reader itself (a helper
// handed the typed text is caught as well as an onChange), save the value of
// a chosen option.
const typedNumberCalls = {
  selector: "CallExpression[callee.name=/^(Number|parseInt)$/]:not(JSXOpeningElement[name.name='select'] *)",
  message: 'Typed numbers are read by readAmount (components/amount.ts), not by Number() or parseInt().',
};

export default tseslint.config(
  { ignores: ['dist'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      'no-restricted-syntax': ['error', ...typedNumbers, typedNumberCalls],
    },
  },
  {
    // The reader itself, and tests reading figures back from the page.
    files: ['src/components/amount.ts', 'src/**/*.test.{ts,tsx}', 'src/test/**/*.{ts,tsx}'],
    rules: { 'no-restricted-syntax': ['error', ...typedNumbers] },
  },
  {
    // A screen never imports another screen, and screens reach the back end
    // only through the service wrappers.
    files: ['src/screens/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { regex: '^(\\.\\./\\.\\./screens/|\\.\\./[^./][^/]*/)', message: 'A screen never imports another screen.' },
            { group: ['**/services/bridge'], message: 'Screens call the service wrappers, not the bridge.' },
          ],
        },
      ],
    },
  },
);
