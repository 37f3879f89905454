// Keeps the loop in step: every part restarts together at the start of each cycle, and the
// animation holds still where the desktop asks for reduced motion.
(function () {
  var moving = document.querySelectorAll('.highlight, .cursor, .card, .card-add');
  var reduce = window.matchMedia('(prefers-reduced-motion: reduce)');
  function restart() {
    moving.forEach(function (el) {
      el.style.animation = 'none';
      void el.offsetWidth;
      el.style.animation = '';
    });
  }
  function follow() {
    document.body.classList.toggle('still', reduce.matches);
  }
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) restart();
  });
  if (reduce.addEventListener) reduce.addEventListener('change', follow);
  follow();
})();
