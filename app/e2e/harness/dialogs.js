// Native GTK dialogs cannot be clicked through WebDriver. Under --automation
// the window takes the dialogs' answers from the harness instead: `answerDialogs`
// hands them to the shell, which answers its next dialogs with them where it
// would open the dialog, and `dialogCalls` reads back the dialogs it answered.
// Everything after the answer runs as for a person: a path an open or save
// dialog returns is the one the commands may then read or write, and a
// download of the page goes to the path answered for `save`.
//
//   await answerDialogs(driver, { message: true });                 // Yes/No
//   await answerDialogs(driver, { open: '/tmp/x/mutasi.csv' });     // file-open
//   await answerDialogs(driver, { save: '/tmp/x/laporan.csv' });    // file-save
//   const calls = await dialogCalls(driver);  // [{ kind, args }, ...]
//
// An answer left out opens the real dialog. A later call replaces the answers
// and clears the record; both last until the application ends.
//
// The page's alerts need no answer: the window closes each at once, as a
// person would, and keeps it (its message, its title and its buttons' labels
// as the user would read them) until `takeAlerts` takes it.
//
//   const [alert] = await takeAlerts(driver);  // [{ message, title, labels, ... }]

async function automation(driver, message) {
  const answer = await driver.executeAsyncScript(
    `const [message, done] = arguments;
     window.webkit.messageHandlers.bukiraAutomation.postMessage(message).then(
       (reply) => done({ value: JSON.parse(reply) }),
       (error) => done({ error: error instanceof Error ? error.message : String(error) }));`,
    message,
  );
  if ('error' in answer) throw new Error(`the window refused the dialog answers: ${answer.error}`);
  return answer.value;
}

export async function answerDialogs(driver, answers) {
  await automation(driver, { answerDialogs: answers });
}

export function dialogCalls(driver) {
  return automation(driver, { dialogCalls: true });
}

export function takeAlerts(driver) {
  return automation(driver, { alerts: true });
}
