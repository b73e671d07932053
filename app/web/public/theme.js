// Runs before the first paint: the stored theme colours the very first frame,
// so a dark theme never starts with a light flash.
(function () {
  var theme = 'light';
  try {
    theme = localStorage.getItem('bukira-theme') || 'light';
  } catch (e) {
    // Storage unavailable: the light theme.
  }
  document.documentElement.setAttribute('data-theme', theme);
  document.documentElement.style.background = theme === 'dark' ? '#111827' : '#f9fafb';
})();
