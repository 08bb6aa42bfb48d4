// Many calls at once, of four kinds: each must be answered once, with its own answer. Any
// second answer would find its callback gone and warn.
const missingCallbacks = []
;(() => {
  const warn = console.warn
  console.warn = (...args) => {
    if (String(args[0]).includes('No callback')) missingCallbacks.push(String(args[0]))
    warn(...args)
  }
})()

async function flood(total) {
  const settledCount = new Uint8Array(total)
  const wrong = []
  const calls = []
  for (let i = 0; i < total; i += 1) {
    const kind = i % 4
    let call
    let expect
    if (kind === 0) {
      call = bridge.invoke('plugin:test|echo', { value: i })
      expect = (ok, value) => ok && value === i
    } else if (kind === 1) {
      call = bridge.invoke('plugin:test|bytes', { size: i % 64 })
      // Bytes answered by a script (to a posted call) come as an array of numbers.
      const length = (value) => (value instanceof ArrayBuffer ? value.byteLength : value.length)
      expect = (ok, value) => ok && length(value) === i % 64
    } else if (kind === 2) {
      call = bridge.invoke('plugin:test|fail', { message: `f${i}` })
      expect = (ok, value) => !ok && value === `f${i}`
    } else {
      call = bridge.invoke('plugin:test|delay', { ms: i % 3, value: `d${i}` })
      expect = (ok, value) => ok && value === `d${i}`
    }
    calls.push(call.then((value) => [true, value], (value) => [false, value]).then(([ok, value]) => {
      settledCount[i] += 1
      if (!expect(ok, value) && wrong.length < 5) wrong.push([i, ok, String(value)])
    }))
  }
  await Promise.race([Promise.all(calls), sleep(60000)])
  const counts = {}
  for (const count of settledCount) counts[count] = (counts[count] || 0) + 1
  // Any second answer would find its callback gone and warn.
  await settle(bridge.invoke('plugin:test|echo', { value: 'flush' }))
  return { counts, wrong, missingCallbacks: missingCallbacks.length }
}
