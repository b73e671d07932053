// Run by the window once the page document's first frame has been drawn
// (the document itself runs no script, so nothing holds its first paint
// back). The window served the document with the first screen the page's
// storage it keeps makes: the sign-in card (data-first-screen="signin",
// rendered from the card's own component when the page was built) or the
// start-up screen. The stored user decides, here as there: with a signed-in
// user stored, the start-up screen while the books open; with none, the
// card. Until the page's script takes the card over, what is typed stays in
// its fields, and a click on one of its buttons or Enter in one of its
// fields is kept here for the card to carry out then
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
    keepEarlyPresses();
  }
  // Under automation a test may hold the page's script back (the session's
  // "bukira-hold-page-script"), to act on the document's card before the
  // script takes it over, and let it go with window.__bukira_load_page_script().
  var config = window.__BUKIRA_CONFIG__;
  var loaded = false;
  var held = false;
  try {
    held = !!(config && config.automation === true && sessionStorage.getItem('bukira-hold-page-script'));
  } catch (e) {
    // No session storage: nothing held.
  }
  if (held) window.__bukira_load_page_script = loadPageScript;
  else loadPageScript();

  function keepEarlyPresses() {
    var early = { presses: [], closed: false };
    window.__BUKIRA_EARLY_PRESSES__ = early;
    var onCard = function (element) {
      return element instanceof Element && element.closest('#startup-splash ~ *');
    };
    document.addEventListener(
      'click',
      function (event) {
        var button = !early.closed && onCard(event.target) && event.target.closest('button');
        if (button) early.presses.push({ target: button });
      },
      true,
    );
    document.addEventListener(
      'keydown',
      function (event) {
        var field = event.target;
        if (!early.closed && event.key === 'Enter' && field instanceof HTMLInputElement && onCard(field)) {
          early.presses.push({ target: field, key: 'Enter' });
        }
      },
      true,
    );
  }

  // The build names the page's entry module in the document
  // (<meta name="bukira-entry">) instead of loading it there.
  function loadPageScript() {
    if (loaded) return;
    loaded = true;
    var entry = document.querySelector('meta[name="bukira-entry"]');
    if (!entry) return;
    var script = document.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = entry.getAttribute('content');
    document.head.appendChild(script);
  }
})();
