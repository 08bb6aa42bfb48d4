// What a page may put on its console, each kind once, then a flood; the test reads the
// shell's stderr. The line numbers below are what the test expects in the lines.
console.log('plain log line')
console.warn('a warning')
console.error('line one\nline two \u001b[31mred\u001b[0m \u202eevil')
console.info('long:' + 'x'.repeat(100000))
window.addEventListener('load', () => {
  setTimeout(() => {
    for (let i = 0; i < 1000; i++) console.log('flood ' + i)
    setTimeout(() => {
      console.log('after the flood')
      report('done', 'yes')
      throw new Error('thrown on purpose')
    }, 1500)
  }, 0)
})
