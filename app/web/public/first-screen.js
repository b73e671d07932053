// Runs before the first paint and decides the first screen: with a signed-in
// user stored, the start-up screen while the books open; with none, the
// sign-in card the page carries (rendered from the card's own component when
// the page is built), so the first frame is already the finished card.
// Until the page's script takes the card over, what is typed stays in its
// fields, and clicks on its buttons and Enter in its fields are kept here for
// the card to carry out then (screens/signin/carriedCard.ts).
(function () {
  var user = null;
  try {
    var stored = localStorage.getItem('bukira-user');
    if (stored) user = JSON.parse(stored);
  } catch (e) {
    // Unreadable: the page's script removes it and asks for a sign-in.
  }
  if (typeof user === 'object' && user !== null && !Array.isArray(user)) return;
  document.documentElement.setAttribute('data-first-screen', 'signin');

  var early = { actions: [], closed: false };
  window.__BUKIRA_EARLY_INPUT__ = early;
  // A clicked button; Enter in a field, or a key with Ctrl or the command
  // key (the page's shortcuts), with what a key event needs again.
  document.addEventListener(
    'click',
    function (event) {
      var button = event.target instanceof Element && event.target.closest('#root button');
      if (button && !early.closed) early.actions.push({ target: button });
    },
    true,
  );
  document.addEventListener(
    'keydown',
    function (event) {
      var target = event.target;
      if (early.closed || !(target instanceof Element)) return;
      if (!event.ctrlKey && !event.metaKey && !(event.key === 'Enter' && target instanceof HTMLInputElement)) return;
      early.actions.push({
        target: target,
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        shiftKey: event.shiftKey,
        altKey: event.altKey,
      });
    },
    true,
  );
})();
