// Run by the window after the page document's first frame, while the page's
// script is still loading: sends the calls the first screen waits for (the
// stored sign-in token, the organisation and its accounts), so that their
// answers are in when the script asks for them. The bridge module hands each
// answer to the first identical call, once (services/bridge.ts); the page's
// start-up makes exactly these calls.
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var bridge = handlers && handlers.bukira;
  if (!bridge) return;
  var calls = [];
  // Arguments and answers cross as JSON text, as services/bridge.ts sends them.
  function send(cmd, args) {
    var text = JSON.stringify(args);
    var answer = bridge.postMessage({ cmd: cmd, args: text });
    // A refusal is the taker's to handle; until taken it is no page error.
    answer.catch(function () {});
    calls.push({ cmd: cmd, args: text, answer: answer });
    return answer;
  }
  window.__BUKIRA_STARTUP_CALLS__ = calls;
  send('plugin:secrets|get', { key: 'bukira-token' });
  send('get_organization', {}).then(
    function (reply) {
      var organization = JSON.parse(reply);
      if (organization && typeof organization.id === 'string') send('list_accounts', { organizationId: organization.id });
    },
    function () {},
  );
})();
