import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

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
      // Every money or quantity field is an AmountInput (or a text read by
      // readAmount): a number field drops "1.500.000" and reads "6.000" as 6.
      // A field that holds a count (a year, months) says so where it opts out.
      'no-restricted-syntax': [
        'error',
        {
          selector: "JSXAttribute[name.name='type'][value.value='number']",
          message: 'Amounts are typed in AmountInput (components/AmountInput.tsx), not in a number field.',
        },
        {
          selector: "MemberExpression[property.name='valueAsNumber']",
          message: 'Amounts are read by readAmount (components/amount.ts).',
        },
        {
          selector: "JSXOpeningElement[name.name='input'] CallExpression[callee.name='Number'] > MemberExpression.arguments[property.name='value'][object.property.name='target']",
          message: 'Amounts are read by readAmount (components/amount.ts), not by Number().',
        },
        {
          selector: "CallExpression[callee.name='parseFloat']",
          message: 'Amounts are read by readAmount (components/amount.ts).',
        },
      ],
    },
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
