// @vitest-environment node
// The lint keeps typed numbers on the one reader: a screen that reads a field
// itself, in its onChange or in a helper handed the typed text, fails the lint.
import { describe, expect, it } from 'vitest';
import { ESLint } from 'eslint';

const root = new URL('../..', import.meta.url).pathname.replace(/\/$/, '');
const eslint = new ESLint({ cwd: root });

// What the lint says of a screen file holding `code`.
async function refusals(code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: `${root}/src/screens/example/ExampleForm.tsx` });
  return result.messages.filter((m) => m.ruleId === 'no-restricted-syntax').map((m) => m.message);
}

describe('the lint of typed numbers', { timeout: 30_000 }, () => {
  it.each([
    ['a number field', `export const F = () => <input type="number" />;`],
    ['Number() on the event in onChange', `export const F = ({ set }: { set: (n: number) => void }) => <input onChange={(e) => set(Number(e.target.value))} />;`],
    ['Number() in a helper handed the typed text', `export function readNumberField(text: string): number {\n  const value = Number(text);\n  return Number.isFinite(value) ? value : 0;\n}`],
    ['parseInt', `export const read = (text: string) => parseInt(text, 10);`],
    ['Number.parseFloat', `export const read = (text: string) => Number.parseFloat(text);`],
    ['valueAsNumber', `export const F = ({ set }: { set: (n: number) => void }) => <input onChange={(e) => set(e.target.valueAsNumber)} />;`],
  ])('refuses %s', async (_what, code) => {
    expect(await refusals(code)).toHaveLength(1);
  });

  it.each([
    ['the reader', `import { readAmount } from '../../components/amount';\nexport const read = (text: string) => readAmount(text);`],
    ['the value of a chosen option', `export const F = ({ set }: { set: (n: number) => void }) => <select onChange={(e) => set(Number(e.target.value))} />;`],
    ['a check that a number is finite', `export const ok = (n: number) => Number.isFinite(n);`],
  ])('lets %s through', async (_what, code) => {
    expect(await refusals(code)).toEqual([]);
  });
});
