// Native GTK dialogs cannot be clicked through WebDriver. `answerDialogs`
// answers the dialog plug-in's calls inside the page instead, on the bridge
// call that would open them, and records each call's arguments.
//
//   await answerDialogs(driver, { message: true });                 // Yes/No
//   await answerDialogs(driver, { open: '/tmp/x/mutasi.csv' });     // file-open
//   await answerDialogs(driver, { save: '/tmp/x/laporan.csv' });    // file-save
//   const calls = await dialogCalls(driver);  // [{ kind, args }, ...]
//
// An answer left out passes that kind of call to the real plug-in. A later
// call replaces the answers and clears the record.

export async function answerDialogs(driver, answers) {
  await driver.executeScript(
    `const answers = arguments[0];
     const handler = window.webkit.messageHandlers.bukira;
     window.__post = window.__post || handler.postMessage.bind(handler);
     window.__dialogCalls = [];
     handler.postMessage = (message) => {
       const kind = message && typeof message.cmd === 'string' && message.cmd.startsWith('plugin:dialog|')
         ? message.cmd.slice('plugin:dialog|'.length) : null;
       if (kind !== null && Object.prototype.hasOwnProperty.call(answers, kind)) {
         window.__dialogCalls.push({ kind, args: message.args });
         return Promise.resolve(answers[kind]);
       }
       return window.__post(message);
     };`,
    answers,
  );
}

export function dialogCalls(driver) {
  return driver.executeScript('return window.__dialogCalls || []');
}
