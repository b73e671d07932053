// Run by the window after the page document's first frame, before the
// page's own script: the window wrote in the theme of the page's storage it
// keeps, so the first frame already had it; should the two ever differ (the
// first start of this version, before the window kept anything), the stored
// theme is the page's own and wins.
(function () {
  var theme = 'light';
  try {
    theme = localStorage.getItem('bukira-theme') || 'light';
  } catch (e) {
    // Storage unavailable: the light theme.
  }
  var root = document.documentElement;
  if (root.getAttribute('data-theme') === theme) return;
  root.setAttribute('data-theme', theme);
  root.style.background = theme === 'dark' ? '#111827' : '#f9fafb';
})();
