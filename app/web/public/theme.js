// Run by the window after the page document's first frame, before the
// page's own script: the window wrote in the theme the page reported last,
// so the first frame already had it; the stored theme is the page's own and
// wins when the two differ.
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
