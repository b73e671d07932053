import { waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, sendStartupCalls } from '../test/bridgeFake';
import { blobText } from '../test/requestBody';
import { invoke, invokeForText, invokeWithText, PART_LENGTH, PARTS_AHEAD, unansweredCalls, type CallMessage } from './bridge';

afterEach(() => {
  delete window.webkit;
});

describe('invoke', () => {
  // A window whose bridge answers every call with `reply` (a JSON text) or
  // rejects it with an Error carrying `refusal`, as WebKit does.
  function windowAnswering(answer: { reply?: string; refusal?: string }) {
    const posted: CallMessage[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            posted.push(message);
            if (answer.refusal !== undefined) throw new Error(answer.refusal);
            return answer.reply as string;
          },
        },
      },
    };
    return posted;
  }

  it.each([
    ['null', null],
    ['[{"id":"a","parent_id":null}]', [{ id: 'a', parent_id: null }]],
    ['"paid"', 'paid'],
    ['1500000.0', 1500000],
    ['true', true],
    ['{"name":"Kopi \\"Enak\\"","catatan":"baris\\nbaru"}', { name: 'Kopi "Enak"', catatan: 'baris\nbaru' }],
  ])('resolves with the reply %s parsed', async (reply, value) => {
    windowAnswering({ reply });
    await expect(invoke('get_organization')).resolves.toEqual(value);
  });

  it('sends the arguments as their JSON text, an empty object when none are given', async () => {
    const posted = windowAnswering({ reply: 'null' });
    await invoke('list_contacts', { organizationId: 'o', search: 'Toko "Maju"', contactType: null });
    await invoke('get_organization');
    expect(posted).toEqual([
      { cmd: 'list_contacts', args: '{"organizationId":"o","search":"Toko \\"Maju\\"","contactType":null}' },
      { cmd: 'get_organization', args: '{}' },
    ]);
  });

  it.each([
    'Command nosuch not found',
    'invalid args `organizationId` for command `list_accounts`: command list_accounts missing required key organizationId',
    'Saldo kas tidak cukup: Rp 1.500.000 "tersedia"',
    'poisoned lock: another task failed inside',
  ])('rejects with the plain error text %s', async (refusal) => {
    windowAnswering({ refusal });
    await expect(invoke('list_accounts', { organizationId: 'o' })).rejects.toBe(refusal);
  });

  it('rejects outside the desktop window', async () => {
    await expect(invoke('get_organization')).rejects.toBe('Aplikasi desktop tidak tersedia');
  });

  // The end-to-end harness reads a screen only once none is left.
  it('counts each call as unanswered until it is answered or refused, whichever way it went', async () => {
    const held: { answer: () => void; refuse: () => void }[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: () =>
            new Promise((resolve, reject) =>
              held.push({ answer: () => resolve('null'), refuse: () => reject(new Error('rusak')) }),
            ),
        },
      },
    };
    const answered = invoke('list_accounts', { organizationId: 'o' });
    const refused = invokeForText('export_all_for_sync', { organizationId: 'o' });
    const sent = invokeWithText('apply_remote_changes', ['{}']);
    expect(unansweredCalls()).toBe(3);
    await waitFor(() => expect(held).toHaveLength(3));
    held[0].answer();
    await answered;
    expect(unansweredCalls()).toBe(2);
    held[1].refuse();
    await expect(refused).rejects.toBe('rusak');
    held[2].answer();
    await sent;
    expect(unansweredCalls()).toBe(0);
    delete window.webkit;
    await expect(invoke('get_organization')).rejects.toBe('Aplikasi desktop tidak tersedia');
    expect(unansweredCalls()).toBe(0);
  });
});

describe('texts that cross in parts', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  // A window that holds every reply longer than `partLength` and hands it out
  // part by part (an array's cut between its items, as runs of items without
  // the brackets, when `items`), and joins arguments sent ahead in parts, as
  // the shell does; `refusePart` makes a part request fail with that text.
  function windowWithParts(reply: string, partLength: number, refusePart?: string, items = false) {
    const held = new Map<number, string[]>();
    const argsTexts = new Map<number, string>();
    const sentArgs: string[] = [];
    const partMessages: unknown[] = [];
    const parts: string[] = [];
    if (items) {
      const run: string[] = [];
      for (const item of JSON.parse(reply) as unknown[]) {
        run.push(JSON.stringify(item));
        if (run.join(',').length >= partLength) parts.push(run.splice(0).join(','));
      }
      if (run.length) parts.push(run.join(','));
    } else {
      for (let i = 0; i < reply.length; i += partLength) parts.push(reply.slice(i, i + partLength));
    }
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            let args: string | undefined;
            if ('argsParts' in message) {
              args = argsTexts.get(message.argsParts);
              argsTexts.delete(message.argsParts);
              if (args === undefined) throw new Error('Bagian argumen tidak dikenal atau sudah dipakai.');
            } else {
              args = message.args;
            }
            sentArgs.push(args);
            if (reply.length <= partLength) return reply;
            held.set(7, parts);
            return items ? { reply: 7, parts: parts.length, items: true } : { reply: 7, parts: parts.length };
          },
        },
        bukiraParts: {
          postMessage: async (message) => {
            partMessages.push(message);
            if ('reply' in message) {
              if (refusePart !== undefined) throw new Error(refusePart);
              return held.get(message.reply)![message.part];
            }
            const id = message.args === 0 ? argsTexts.size + 1 : message.args;
            argsTexts.set(id, (argsTexts.get(id) ?? '') + message.text);
            return id;
          },
        },
      },
    };
    return { sentArgs, partMessages };
  }

  it('joins a held reply from its parts and parses the whole text once', async () => {
    const rows = Array.from({ length: 50 }, (_, i) => ({ id: `t-${i}`, memo: 'Kafé 🍜 "lunas"' }));
    const reply = JSON.stringify(rows);
    const { partMessages } = windowWithParts(reply, 97);
    const parse = vi.spyOn(JSON, 'parse');
    await expect(invoke('export_all_for_sync', { organizationId: 'o' })).resolves.toEqual(rows);
    expect(parse.mock.calls).toEqual([[reply]]);
    expect(partMessages).toEqual(
      Array.from({ length: Math.ceil(reply.length / 97) }, (_, part) => ({ reply: 7, part })),
    );
  });

  it('reads an array held as its items part by part, never the whole text', async () => {
    const rows = Array.from({ length: 50 }, (_, i) => ({ id: `t-${i}`, memo: 'Kafé 🍜 "lunas", [x]', lines: [i, { n: i }] }));
    const reply = JSON.stringify(rows);
    const { partMessages } = windowWithParts(reply, 200, undefined, true);
    const parse = vi.spyOn(JSON, 'parse');
    await expect(invoke('export_all_for_sync', { organizationId: 'o' })).resolves.toEqual(rows);
    expect(partMessages.length).toBeGreaterThan(1);
    expect(parse.mock.calls.length).toBe(partMessages.length);
    for (const [text] of parse.mock.calls) expect(text).not.toBe(reply);
  });

  it('rejects with the refusal text of a part, as the window wrote it', async () => {
    windowWithParts('"x"'.padEnd(200, ' '), 50, 'Bagian jawaban tidak dikenal atau sudah diambil.');
    await expect(invoke('export_all_for_sync')).rejects.toBe('Bagian jawaban tidak dikenal atau sudah diambil.');
  });

  it('sends large arguments ahead in parts, never splitting a character outside the basic plane', async () => {
    // The emoji's two halves straddle the first border unless the part ends before it.
    const memo = 'a'.repeat(PART_LENGTH - '{"memo":"'.length - 1) + '🍜' + 'b'.repeat(PART_LENGTH);
    const { sentArgs, partMessages } = windowWithParts('null', 1000);
    await expect(invoke('apply_remote_changes', { memo })).resolves.toBeNull();
    expect(sentArgs).toEqual([JSON.stringify({ memo })]);
    const texts = partMessages.map((message) => (message as { text: string }).text);
    expect(texts.length).toBe(3);
    for (const text of texts) {
      expect(text.length).toBeLessThanOrEqual(PART_LENGTH);
      expect(text).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    }
    expect(partMessages.map((message) => (message as { args: number }).args)).toEqual([0, 1, 1]);
    // Each part names its place in the text, which the window checks.
    expect(partMessages.map((message) => (message as { part: number }).part)).toEqual([0, 1, 2]);
    // The first part tells the whole length, for the window to make room once.
    expect(partMessages.map((message) => (message as { length?: number }).length)).toEqual([
      JSON.stringify({ memo }).length,
      undefined,
      undefined,
    ]);
  });

  // A window that answers each argument part a moment after it came (or
  // refuses the part `refused` with `refusal`), joins them as the shell does,
  // and counts the parts the page has posted that it has not yet answered.
  function slowWindow(refused?: number, refusal?: string) {
    let text = '';
    let unanswered = 0;
    const seen = { parts: 0, mostUnanswered: 0, calls: [] as CallMessage[], args: [] as string[] };
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            seen.calls.push(message);
            if ('argsParts' in message) seen.args.push(text);
            return 'null';
          },
        },
        bukiraParts: {
          postMessage: (message) => {
            const part = seen.parts++;
            seen.mostUnanswered = Math.max(seen.mostUnanswered, ++unanswered);
            return new Promise((resolve, reject) =>
              setTimeout(() => {
                unanswered--;
                if (part === refused) return reject(new Error(refusal));
                if ('text' in message) text += message.text;
                resolve(1);
              }, 1),
            );
          },
        },
      },
    };
    return seen;
  }

  it('posts the parts after the first a few ahead of their answers, joined in order', async () => {
    const memo = Array.from({ length: PARTS_AHEAD + 3 }, (_, i) => String.fromCharCode(97 + i).repeat(PART_LENGTH)).join('');
    const seen = slowWindow();
    await expect(invoke('apply_remote_changes', { memo })).resolves.toBeNull();
    expect(seen.args).toEqual([JSON.stringify({ memo })]);
    expect(seen.mostUnanswered).toBe(PARTS_AHEAD);
  });

  it('rejects with the refusal of a part as the window wrote it, and makes no call', async () => {
    const memo = 'd'.repeat((PARTS_AHEAD + 4) * PART_LENGTH);
    const seen = slowWindow(2, 'Bagian argumen tidak dikenal atau sudah dipakai.');
    await expect(invoke('apply_remote_changes', { memo })).rejects.toBe('Bagian argumen tidak dikenal atau sudah dipakai.');
    expect(seen.calls).toEqual([]);
    // Once the refusal is known no further part leaves.
    expect(seen.parts).toBeLessThanOrEqual(2 + PARTS_AHEAD + 1);
  });

  it('asks for a held reply\'s parts a few ahead of the one it reads, and reads them in order', async () => {
    const parts = Array.from({ length: PARTS_AHEAD + 5 }, (_, p) => `{"n":${2 * p}},{"n":${2 * p + 1}}`);
    let unanswered = 0;
    let mostUnanswered = 0;
    const asked: number[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: { postMessage: async () => ({ reply: 3, parts: parts.length, items: true }) },
        bukiraParts: {
          postMessage: (message) => {
            const { part } = message as { reply: number; part: number };
            asked.push(part);
            mostUnanswered = Math.max(mostUnanswered, ++unanswered);
            // Later parts answer sooner: the page still reads them in order.
            return new Promise((resolve) =>
              setTimeout(() => {
                unanswered--;
                resolve(parts[part]);
              }, parts.length - part),
            );
          },
        },
      },
    };
    const value = await invoke<{ n: number }[]>('export_all_for_sync');
    expect(value.map((item) => item.n)).toEqual(Array.from({ length: 2 * parts.length }, (_, i) => i));
    expect(asked).toEqual(parts.map((_, p) => p));
    expect(mostUnanswered).toBe(PARTS_AHEAD);
  });

  it('hands a reply on as its text, never read: a held one as the bytes of its parts, an array between brackets and commas', async () => {
    const rows = Array.from({ length: 50 }, (_, i) => ({ id: `t-${i}`, memo: 'Kafé 🍜 "lunas", [x]' }));
    const reply = JSON.stringify(rows);
    const { partMessages } = windowWithParts(reply, 200, undefined, true);
    const parse = vi.spyOn(JSON, 'parse');
    const held = await invokeForText('export_all_for_sync', { organizationId: 'o' });
    expect(partMessages.length).toBeGreaterThan(5);
    expect(held).toBeInstanceOf(Blob);
    expect(await blobText(held as Blob)).toBe(reply);
    const text = 'Kafé 🍜 "lunas" '.repeat(30);
    windowWithParts(JSON.stringify(text), 100);
    expect(await blobText((await invokeForText('get_organization')) as Blob)).toBe(JSON.stringify(text));
    windowWithParts('[{"id":"a"}]', 200);
    await expect(invokeForText('export_all_for_sync', { organizationId: 'o' })).resolves.toBe('[{"id":"a"}]');
    expect(parse).not.toHaveBeenCalled();
  });

  // A reply's text between the call's own members, its emoji straddling the second part's border.
  const head = '{"organizationId":"o","input":';
  const body = `{"memo":"${'a'.repeat(2 * PART_LENGTH - head.length - 10)}🍜${'b'.repeat(PART_LENGTH / 2)}é"}`;
  // The body's bytes as the network gives them: cut every 7 bytes, through the emoji's and é's bytes too.
  const bodyBytes = new TextEncoder().encode(body);
  const cutEvery7 = Array.from({ length: Math.ceil(bodyBytes.length / 7) }, (_, i) => bodyBytes.subarray(7 * i, 7 * i + 7));
  it.each([
    ['strings', [body]],
    ['bytes in one piece', [bodyBytes]],
    ['bytes cut through characters', cutEvery7],
  ])('sends arguments given as pieces (%s) as their text joined, in parts cut across the pieces', async (_, input) => {
    const { sentArgs, partMessages } = windowWithParts('null', 1000);
    await expect(invokeWithText('apply_remote_changes', [head, ...input, '}'])).resolves.toBeNull();
    expect(sentArgs).toEqual([`${head}${body}}`]);
    const texts = partMessages.map((message) => (message as { text: string }).text);
    expect(texts.length).toBe(3);
    for (const text of texts) {
      expect(text.length).toBeLessThanOrEqual(PART_LENGTH);
      expect(text).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    }
    expect(texts.join('')).toBe(`${head}${body}}`);
  });

  it('sends short arguments given as bytes cut through a character in the call itself', async () => {
    const bytes = new TextEncoder().encode('"ségar 🍜"');
    const { sentArgs, partMessages } = windowWithParts('null', 1000);
    await invokeWithText('apply_remote_changes', ['{"input":', bytes.subarray(0, 3), bytes.subarray(3, 9), bytes.subarray(9), '}']);
    expect(sentArgs).toEqual(['{"input":"ségar 🍜"}']);
    expect(partMessages).toEqual([]);
  });

  it('makes the call only once it is told to: the text crosses before, and without the word no call is made', async () => {
    const long = ['{"memo":"', 'e'.repeat(2 * PART_LENGTH), '"}'];
    const { sentArgs, partMessages } = windowWithParts('{"applied":1}', PART_LENGTH * 4);
    let go!: (yes: boolean) => void;
    const answer = invokeWithText('apply_remote_changes', long, new Promise<boolean>((resolve) => (go = resolve)));
    await vi.waitFor(() => expect(partMessages.length).toBe(3));
    expect(sentArgs).toEqual([]);
    go(true);
    await expect(answer).resolves.toEqual({ applied: 1 });
    expect(sentArgs).toEqual([long.join('')]);

    await expect(invokeWithText('apply_remote_changes', long, Promise.resolve(false))).resolves.toBeNull();
    await expect(invokeWithText('apply_remote_changes', ['{}'], Promise.resolve(false))).resolves.toBeNull();
    const refused = Promise.reject(new Error('JSON Parse error: Unexpected identifier "html"'));
    await expect(invokeWithText('apply_remote_changes', ['{}'], refused)).rejects.toBe('JSON Parse error: Unexpected identifier "html"');
    expect(sentArgs).toHaveLength(1);
  });

  it('sends arguments up to the part length in the call itself', async () => {
    const memo = 'c'.repeat(PART_LENGTH - '{"memo":""}'.length);
    const { sentArgs, partMessages } = windowWithParts('null', 1000);
    await invoke('apply_remote_changes', { memo });
    expect(sentArgs).toEqual([JSON.stringify({ memo })]);
    expect(partMessages).toEqual([]);
  });
});

describe('start-up calls', () => {
  afterEach(() => {
    delete window.__BUKIRA_STARTUP_CALLS__;
  });

  it('hands each early answer to the first identical call only, a refusal as its plain text', async () => {
    const posted: CallMessage[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            posted.push(message);
            return JSON.stringify(`fresh ${message.cmd}`);
          },
        },
      },
    };
    const refused = Promise.reject(new Error('database is locked'));
    refused.catch(() => undefined);
    window.__BUKIRA_STARTUP_CALLS__ = [
      { cmd: 'get_organization', args: '{}', answer: Promise.resolve('{"id":"early"}') },
      { cmd: 'list_accounts', args: '{"organizationId":"o"}', answer: refused },
    ];

    await expect(invoke('get_organization')).resolves.toEqual({ id: 'early' });
    await expect(invoke('get_organization')).resolves.toBe('fresh get_organization');
    await expect(invoke('list_accounts', { organizationId: 'x' })).resolves.toBe('fresh list_accounts');
    await expect(invoke('list_accounts', { organizationId: 'o' })).rejects.toBe('database is locked');
    await expect(invoke('list_accounts', { organizationId: 'o' })).resolves.toBe('fresh list_accounts');
    expect(posted).toEqual([
      { cmd: 'get_organization', args: '{}' },
      { cmd: 'list_accounts', args: '{"organizationId":"x"}' },
      { cmd: 'list_accounts', args: '{"organizationId":"o"}' },
    ]);
    expect(window.__BUKIRA_STARTUP_CALLS__).toEqual([]);
  });

  it.each([
    ['no organisation', null, ['plugin:secrets|get', 'get_organization']],
    ['an organisation', { id: 'org-1' }, ['plugin:secrets|get', 'get_organization', 'list_accounts']],
  ])('the start-up script asks for the token and the organisation, with %s', async (_, organization, commands) => {
    const bridge = installFakeBridge({
      'plugin:secrets|get': () => null,
      get_organization: () => organization,
      list_accounts: () => [],
    });
    sendStartupCalls();
    await waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toEqual(commands));
    expect(bridge.argsOf('plugin:secrets|get')).toEqual([{ key: 'bukira-token' }]);
    if (organization) expect(bridge.argsOf('list_accounts')).toEqual([{ organizationId: 'org-1' }]);
    expect(window.__BUKIRA_STARTUP_CALLS__?.map((call) => call.cmd)).toEqual(commands);
  });

  it('the start-up script sends nothing outside the desktop window', () => {
    sendStartupCalls();
    expect(window.__BUKIRA_STARTUP_CALLS__).toBeUndefined();
  });
});
