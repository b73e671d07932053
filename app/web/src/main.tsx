import './styles/fonts.css';
import './styles/index.css';

const start = () => import('./startPage').then(({ startPage }) => startPage(document.getElementById('root')!));

// When the document's own sign-in card is the first screen
// (public/first-screen.js), the page's script is read and run only once the
// card is on the screen: the window may start the page before its first
// frame (under automation, or on an early key), and run before, the script
// would hold that frame back for as long as it takes, while the card needs
// it only when it is used. A page not shown draws no frame; it starts all
// the same.
if (document.documentElement.dataset.firstScreen === 'signin') {
  let started = false;
  const once = () => {
    if (started) return;
    started = true;
    void start();
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, 1000);
} else {
  void start();
}
