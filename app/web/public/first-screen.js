// Run by the window once the page document's first frame has been drawn
// (the document itself runs no script, so nothing holds its first paint
// back). The window served the document with the first screen the page
// reported last: the sign-in card (data-first-screen="signin", rendered from
// the card's own component when the page was built) or the start-up screen.
// The stored user decides: with a signed-in user stored, the start-up screen
// while the books open; with none, the card. Until the page's script takes
// the card over, what is typed stays in its fields and its buttons do
// nothing. Last, the page's script is loaded.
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
  }
  loadPageScript();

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
