// Run by the window once the page document's first frame has been drawn
// (the document itself runs no script, so nothing holds its first paint
// back). The window served the document with the first screen the page
// reported last: the sign-in card (data-first-screen="signin", rendered from
// the card's own component when the page was built) or the start-up screen.
// The stored user decides: with a signed-in user stored, the start-up screen
// while the books open; with none, the card. Until the page's script takes
// the card over, what is typed stays in its fields, and clicks on its buttons
// and Enter in its fields are kept here for the card to carry out then
// (screens/signin/carriedCard.ts). Last, the page's script is loaded.
(function () {
  var root = document.documentElement;
  var user = null;
  try {
    var stored = localStorage.getItem('bukira-user');
    if (stored) user = JSON.parse(stored);
  } catch (e) {
    // Unreadable: the page's script removes it and asks for a sign-in.
  }
  if (typeof user === 'object' && user !== null && !Array.isArray(user)) {
    root.removeAttribute('data-first-screen');
  } else {
    root.setAttribute('data-first-screen', 'signin');
    keepEarlyInput();
  }
  loadPageScript();

  function keepEarlyInput() {
    var early = { actions: [], closed: false, ended: false };
    window.__BUKIRA_EARLY_INPUT__ = early;
    // A clicked button; Enter in a field, or a key with Ctrl or the command
    // key (the page's shortcuts), with what a key event needs again. Once the
    // page's script has taken the card over (closed), it answers clicks and
    // keys in fields itself, but its window-wide shortcuts only once it is
    // up (ended): until then those are still kept.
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
        if (early.ended || !(target instanceof Element)) return;
        var shortcut = event.ctrlKey || event.metaKey;
        var kept = early.closed
          ? shortcut && !/^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName)
          : shortcut || (event.key === 'Enter' && target instanceof HTMLInputElement);
        if (!kept) return;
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
  }

  // The build names the page's entry module in the document
  // (<meta name="bukira-entry">) instead of loading it there.
  function loadPageScript() {
    var entry = document.querySelector('meta[name="bukira-entry"]');
    if (!entry) return;
    var script = document.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = entry.getAttribute('content');
    document.head.appendChild(script);
  }
})();
