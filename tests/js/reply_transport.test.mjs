import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, settle } from './fake_window.mjs'

const key = 'k3y-0f-the+process!?'
const origin = 'http://127.0.0.1:8000'

// A page whose bridge world takes calls with a reply; `reply(text)` answers the oldest call.
function replyPage(options = {}) {
  const page = createPage({ invokeKey: key, withReply: true, ...options })
  page.run(`window.outcomes = []
    window.track = (promise) => promise.then(
      (value) => outcomes.push({ ok: value }), (reason) => outcomes.push({ error: reason }))`)
  return page
}

// The call as the host receives it: key and origin lines, then the call's JSON.
function received(page, index = 0) {
  const text = page.replyPosted[index].message
  const [keyLine, originLine] = text.split('\n', 2)
  return { keyLine, originLine, call: JSON.parse(text.slice(keyLine.length + originLine.length + 2)) }
}

describe('calls through the reply transport', () => {
  test('a call goes to the reply handler with the key and origin of the bridge world', () => {
    const page = replyPage()
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:test|echo', { value: [1, 'two'] },
      { headers: { 'X-Trace': 'abc' } })`)
    assert.equal(page.requests.length, 0, 'nothing went over the scheme')
    assert.equal(page.replyPosted.length, 1)
    const [callback, error] = Object.keys(page.bridge.callbacks).map(Number)
    assert.deepEqual(received(page), {
      keyLine: key,
      originLine: origin,
      call: {
        cmd: 'plugin:test|echo',
        callback,
        error,
        payload: { value: [1, 'two'] },
        options: { headers: { 'X-Trace': 'abc' } }
      }
    })
  })

  test('the key never enters the page world: a page listening for the call sees none', () => {
    const page = replyPage()
    const seen = []
    page.addDocumentListener('tesvine-ipc-call', (event) => seen.push(event.detail))
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:test|echo', { value: 1 })`)
    assert.equal(seen.length, 1)
    assert.ok(!seen[0].includes(key))
    assert.ok(!page.run('String(__TESVINE_INTERNALS__.postMessage)').includes(key))
  })

  test('each kind of reply settles its call', async () => {
    const cases = [
      ['ok', (ids) => `o${ids[0]} {"a":[1,2]}`, { ok: { a: [1, 2] } }],
      ['error', (ids) => `e${ids[1]} "Command plugin:test|echo not allowed by ACL"`,
        { error: 'Command plugin:test|echo not allowed by ACL' }],
      ['small bytes', (ids) => `a${ids[0]} [1,2,255]`, { bytes: [1, 2, 255] }]
    ]
    for (const [name, reply, expected] of cases) {
      const page = replyPage()
      page.run(`track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', {}))`)
      const ids = Object.keys(page.bridge.callbacks)
      page.replyPosted[0].resolve(reply(ids))
      await settle()
      // The GTK backend hands the text over as the rejection's message.
      page.run(`track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', {}))`)
      const later = Object.keys(page.bridge.callbacks)
      page.replyPosted[1].reject(new page.isolated.window.Error(reply(later)))
      await settle()
      const outcomes = page.window.outcomes
      assert.equal(outcomes.length, 2, name)
      for (let i = 0; i < 2; i += 1) {
        if (expected.bytes) {
          assert.equal(page.run(`outcomes[${i}].ok instanceof ArrayBuffer`), true, name)
          assert.deepEqual([...new Uint8Array(outcomes[i].ok)], expected.bytes, name)
        } else {
          assert.deepEqual(JSON.parse(JSON.stringify(outcomes[i])), expected, name)
        }
      }
      assert.deepEqual(Object.keys(page.bridge.callbacks), [], `${name}: both callbacks go`)
    }
  })

  test('large byte answers are fetched over the scheme under their data id', async () => {
    const page = replyPage()
    page.run(`track(__TESVINE_INTERNALS__.invoke('plugin:test|bytes', { size: 3000 }))`)
    const [callback, error] = Object.keys(page.bridge.callbacks)
    page.replyPosted[0].resolve(`b${callback} ${error} 77`)
    await settle()
    assert.equal(page.requests.length, 1)
    const { url, init } = page.requests[0]
    assert.equal(url, 'ipc://localhost/plugin%3A__TESVINE_CHANNEL__%7Cfetch')
    assert.equal(init.headers['Tesvine-Channel-Id'], '77')
    assert.equal(init.headers['Tesvine-Callback'], callback)
    assert.equal(init.headers['Tesvine-Error'], error)
    assert.equal(init.headers['Tesvine-Invoke-Key'], key)
    page.requests[0].answer({ status: 'ok', contentType: 'application/octet-stream', body: 'xyz' })
    await settle()
    await settle()
    assert.deepEqual([...new Uint8Array(page.window.outcomes[0].ok)], [120, 121, 122])
  })

  test('byte payloads and channel fetches take the scheme', () => {
    const page = replyPage()
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:image|new', new Uint8Array([1, 2]))
      __TESVINE_INTERNALS__.invoke('plugin:image|new', [1, 2])
      __TESVINE_INTERNALS__.invoke('plugin:__TESVINE_CHANNEL__|fetch', null,
        { headers: { 'Tesvine-Channel-Id': '3' } })`)
    assert.equal(page.replyPosted.length, 0)
    assert.equal(page.requests.length, 3)
  })

  test('a text that was no call reaches the console; an unanswered call stays pending', async () => {
    const page = replyPage()
    page.run(`track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', {}))
      track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', {}))`)
    page.replyPosted[0].resolve('xparse error at line 1')
    page.replyPosted[1].reject(new Error(''))
    await settle()
    assert.equal(page.window.outcomes.length, 0)
    assert.equal(page.errors.length, 1)
    assert.match(String(page.errors[0][0]), /parse error at line 1/)
    assert.deepEqual(page.listenerErrors, [])
  })

  test('without the reply handler the document sends over the scheme', () => {
    const page = createPage({ invokeKey: key })
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:test|echo', {})
      __TESVINE_INTERNALS__.invoke('plugin:test|echo', {})`)
    assert.equal(page.requests.length, 2)
    assert.equal(page.replyPosted.length, 0)
  })

  test('calls and answers that follow each other, or a call made while one is handed over, all arrive', async () => {
    const page = replyPage()
    // A page listener of the call event calls again while the first call's event is on its way.
    page.run(`document.addEventListener('tesvine-ipc-call', () => {
        if (window.nested) return
        window.nested = true
        track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', { n: 2 }))
      })
      track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', { n: 1 }))
      track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', { n: 3 }))`)
    assert.deepEqual([0, 1, 2].map((i) => received(page, i).call.payload), [{ n: 1 }, { n: 2 }, { n: 3 }])
    for (let i = 0; i < 3; i += 1) {
      page.replyPosted[i].reject(new page.isolated.window.Error(`o${received(page, i).call.callback} ${i}`))
    }
    await settle()
    assert.deepEqual(JSON.parse(JSON.stringify(page.window.outcomes)), [{ ok: 0 }, { ok: 1 }, { ok: 2 }])
    assert.deepEqual(page.listenerErrors, [])
  })

  test('a page that replaces the event globals after the scripts ran changes nothing', () => {
    const page = replyPage()
    page.run(`CustomEvent.prototype.initCustomEvent = function () { throw new Error('replaced') }
      window.CustomEvent = function () { throw new Error('replaced') }
      EventTarget.prototype.dispatchEvent = function () { throw new Error('replaced') }
      Object.defineProperty(CustomEvent.prototype, 'detail', { get () { return 'forged' } })
      JSON.stringify = () => '{}'
      __TESVINE_INTERNALS__.invoke('plugin:test|echo', { value: 1 })`)
    assert.equal(page.replyPosted.length, 1)
    assert.deepEqual(received(page).call.payload, { value: 1 })
  })
})

// The engine's web-process module gives the top document a function that sends a call's text
// straight to the host; `directCalls` records what it was handed. Handed functions alone, it
// takes them as the document's delivery functions for the host's events, channel messages and
// replies, one at a time (`delivery.deliver`) and several that came together
// (`delivery.deliverRun`), and the function its calls' replies go to (`delivery.answer`).
function directPage(answer = true) {
  const directCalls = []
  const delivery = { handedOver: 0, deliver: null, deliverRun: null, answer: null }
  const page = replyPage({
    directCall(text, onReply, buffer, offset, length) {
      if (arguments.length <= 3 && typeof text === 'function') {
        delivery.handedOver += 1
        delivery.deliver = text
        delivery.deliverRun = onReply
        delivery.answer = buffer
        return true
      }
      const bytes = buffer === undefined ? undefined : [...new Uint8Array(buffer, offset, length)]
      directCalls.push({ text, onReply, args: arguments.length, bytes })
      return answer
    }
  })
  return { page, directCalls, delivery }
}

describe('calls through the engine\'s direct function', () => {
  test('the function leaves the page world, and calls go through it alone, without key or events', async () => {
    const { page, directCalls } = directPage()
    assert.equal(page.run(`typeof window.__TESVINE_DIRECT_CALL__`), 'undefined')
    assert.equal(page.run(`Object.getOwnPropertyNames(window).includes('__TESVINE_DIRECT_CALL__')`), false)
    const seen = []
    page.addDocumentListener('tesvine-ipc-call', (event) => seen.push(event.detail))
    // Hooks the page sets afterwards are not in the way.
    page.run(`Function.prototype.call = Function.prototype.apply = () => { throw new Error('hooked') }
      JSON.stringify = () => '{}'
      track(__TESVINE_INTERNALS__.invoke('plugin:test|echo', { value: [1, 'two'] }))
      track(__TESVINE_INTERNALS__.invoke('plugin:test|fail', {}))`)
    assert.deepEqual([seen.length, page.replyPosted.length, page.requests.length], [0, 0, 0])
    assert.equal(directCalls.length, 2)
    assert.equal(directCalls[0].args, 2)
    const [callback, error] = Object.keys(page.bridge.callbacks).map(Number)
    assert.deepEqual(JSON.parse(directCalls[0].text), {
      cmd: 'plugin:test|echo', callback, error, payload: { value: [1, 'two'] }, options: null
    })
    assert.ok(!directCalls[0].text.includes(key))
    const second = JSON.parse(directCalls[1].text)
    directCalls[1].onReply(`e${second.error} "on purpose"`)
    directCalls[0].onReply(`o${callback} {"a":[1,2]}`)
    await settle()
    assert.deepEqual(JSON.parse(JSON.stringify(page.window.outcomes)),
      [{ error: 'on purpose' }, { ok: { a: [1, 2] } }])
    assert.deepEqual(page.listenerErrors, [])
  })

  test('a call the function did not send takes the bridge world\'s events', () => {
    const { page, directCalls } = directPage(false)
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:test|echo', { value: 1 })`)
    assert.equal(directCalls.length, 1)
    assert.equal(page.replyPosted.length, 1)
    assert.deepEqual(received(page).call.payload, { value: 1 })
  })

  test('byte payloads go beside the text as their buffer\'s range, read with the getters of document start', () => {
    const { page, directCalls } = directPage()
    page.run(`const whole = new Uint8Array([9, 1, 2, 3]).buffer
      const payloads = [new Uint8Array(whole).subarray(1, 3), [4, 5], whole, new DataView(whole, 2)]
      const typedArray = Object.getPrototypeOf(Uint8Array.prototype)
      for (const prototype of [typedArray, DataView.prototype]) {
        for (const name of ['buffer', 'byteOffset', 'byteLength']) {
          Object.defineProperty(prototype, name, { get() { return 0 } })
        }
      }
      for (const payload of payloads) __TESVINE_INTERNALS__.invoke('plugin:image|new', payload)`)
    assert.equal(page.requests.length, 0)
    assert.deepEqual(directCalls.map(({ args, bytes }) => [args, bytes]),
      [[5, [1, 2]], [5, [4, 5]], [5, [9, 1, 2, 3]], [5, [2, 3]]])
    // The payload's place in the text holds null.
    assert.deepEqual(directCalls.map(({ text }) => JSON.parse(text).payload), [null, null, null, null])
    assert.equal(JSON.parse(directCalls[0].text).cmd, 'plugin:image|new')
  })

  test('empty byte payloads, ones the function does not take, channel fetches and texts over the reply limit take the scheme', () => {
    const { page, directCalls } = directPage()
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:image|new', new Uint8Array(0))
      __TESVINE_INTERNALS__.invoke('plugin:__TESVINE_CHANNEL__|fetch', null,
        { headers: { 'Tesvine-Channel-Id': '3' } })
      __TESVINE_INTERNALS__.invoke('plugin:test|echo', { text: 'x'.repeat(1 << 20) })`)
    assert.equal(directCalls.length, 0)
    assert.equal(page.requests.length, 3)

    const refused = directPage(false)
    refused.page.run(`__TESVINE_INTERNALS__.invoke('plugin:image|new', new Uint8Array([1, 2]))`)
    assert.equal(refused.directCalls.length, 1)
    assert.equal(refused.page.requests.length, 1)
  })
})

describe('a call over the reply limit', () => {
  test('goes to the scheme with the text made for it: the page\'s hooks run once', () => {
    const { page, directCalls } = directPage()
    page.run(`window.hookRuns = 0
      __TESVINE_INTERNALS__.invoke('plugin:test|echo', {
        text: 'x'.repeat(1 << 20),
        channel: { __TESVINE_TO_IPC_KEY__() { hookRuns += 1; return 'c' } }
      })`)
    assert.equal(directCalls.length, 0)
    assert.equal(page.run('hookRuns'), 1)
    assert.deepEqual(JSON.parse(page.requests[0].init.body), { text: 'x'.repeat(1 << 20), channel: 'c' })
  })
})

describe('raw bytes beside the direct function\'s reply', () => {
  test('an answer of raw bytes comes as the buffer handed over, if it is one of the size announced', async () => {
    const { page, directCalls } = directPage()
    page.run(`for (let i = 0; i < 4; i += 1) track(__TESVINE_INTERNALS__.invoke('plugin:test|bytes', { size: 4 }))`)
    const ids = directCalls.map(({ text }) => JSON.parse(text))
    const buffer = page.run('new Uint8Array([0, 127, 128, 255]).buffer')
    directCalls[0].onReply(`r${ids[0].callback} ${ids[0].error} 4`, buffer)
    directCalls[1].onReply(`r${ids[1].callback} ${ids[1].error} 5`, buffer)
    directCalls[2].onReply(`r${ids[2].callback} ${ids[2].error} 4`, 'AH+A/w==')
    directCalls[3].onReply(`r${ids[3].callback} ${ids[3].error} 4`, page.run('new Uint8Array(4)'))
    await settle()
    const outcomes = page.window.outcomes
    assert.equal(outcomes.length, 4)
    assert.equal(outcomes[0].ok, buffer)
    assert.deepEqual([...new Uint8Array(outcomes[0].ok)], [0, 127, 128, 255])
    assert.deepEqual([...outcomes.slice(1)].map((outcome) => outcome.error),
      Array(3).fill('the bytes of the answer did not arrive whole'))
  })
})

describe('the host\'s events, channel messages and replies handed to the delivery function', () => {
  test('the bridge hands the functions over once, before any page script', () => {
    const { page, delivery, directCalls } = directPage()
    assert.equal(delivery.handedOver, 1)
    assert.equal(typeof delivery.deliver, 'function')
    assert.equal(typeof delivery.deliverRun, 'function')
    // The function its calls' replies go to, which a run's replies stand for.
    page.run("__TESVINE_INTERNALS__.invoke('plugin:x|y')")
    assert.equal(directCalls[0].onReply, delivery.answer)
  })

  // Handed over one at a time, or as one run: the kinds, the stop array (made in the page's
  // realm before its hooks, as the engine makes it without running any), then each text and
  // its bytes as arguments.
  function runArguments(page, items) {
    const run = [items.map(([kind]) => kind).join(''), page.run('window.runStop = []')]
    for (const [, text, buffer] of items) run.push(text, buffer)
    return run
  }

  const handOvers = {
    'one at a time': (page, delivery, cases) => {
      for (const [kind, text, buffer] of cases) delivery.deliver(kind, text, buffer)
    },
    'as one run': (page, delivery, cases, run) => delivery.deliverRun(...run)
  }

  function hearingPage() {
    const { page, delivery } = directPage()
    page.run(`window.heard = []
      window.hooked = ''
      const registry = window.__internal_unstable_listeners_object_id__
      registry.tick = Object.create(null)
      for (const [listener, name] of [[11, 'a'], [12, 'b'], [13, 'c']]) {
        const handlerId = __TESVINE_INTERNALS__.transformCallback((data) => heard.push([name, data.id, data.event, data.payload]))
        registry.tick[listener] = { handlerId }
      }
      window.channelId = __TESVINE_INTERNALS__.transformCallback((message) => heard.push(['channel', message]))
      window.replyId = __TESVINE_INTERNALS__.transformCallback((data) => heard.push(['reply', data]))`)
    return { page, delivery }
  }

  const pageHooks = `JSON.parse = () => ({ forged: true })
    String.prototype.indexOf = () => -1
    String.prototype.slice = () => 'forged'
    Function.prototype.call = Function.prototype.apply = () => { throw new Error('hooked') }
    for (const index of [-1, 8, 9]) {
      Object.defineProperty(Array.prototype, index, { get () { hooked += index + ' ' }, set () { hooked += index + ' ' } })
    }
    const iterate = Array.prototype[Symbol.iterator]
    // The bridge's own lists of listener ids are iterated: only the run's array counts here.
    Array.prototype[Symbol.iterator] = function () {
      if (this === window.runStop) hooked += 'iterator '
      return Reflect.apply(iterate, this, [])
    }
    for (const name of ['forEach', 'map', 'at', 'slice', 'entries', 'keys', 'values']) {
      Array.prototype[name] = function () { hooked += name + ' ' }
    }`

  for (const [way, handOver] of Object.entries(handOvers)) {
    test(`events reach the listeners they name, channel messages and replies their callbacks, past the page's hooks: ${way}`, () => {
      const { page, delivery } = hearingPage()
      const channel = page.run('channelId')
      const reply = page.run('replyId')
      const bytes = page.run('new Uint8Array([7, 8]).buffer')
      const replyBytes = page.run('new Uint8Array([9]).buffer')
      const cases = [
        ['e', '11,13\ntick\n{"n":[1,"two"]}'],
        ['r', `o${reply} {"answer":1}`],
        ['c', `${channel} -\n{"plain":true}`],
        ['c', `${channel} 4\n[1,2]`],
        ['r', `r${reply} ${reply} 1`, replyBytes],
        ['c', `${channel} 5\n`, bytes],
        ['e', '99\ntick\nnull'],
        ['e', '12\nother\nnull'],
        ['x', `${channel} -\n1`],
        ['c', 'no line']
      ]
      const run = runArguments(page, cases)
      page.run(pageHooks)
      handOver(page, delivery, cases, run)
      assert.equal(page.run('hooked'), '')
      // Copied by index: the page's array methods are hooked by now.
      const heardThere = page.run('heard')
      const heard = []
      for (let i = 0; i < heardThere.length; i += 1) heard.push(heardThere[i])
      assert.deepEqual(JSON.parse(JSON.stringify(heard.slice(0, 7))), [
        ['a', 11, 'tick', { n: [1, 'two'] }],
        ['c', 13, 'tick', { n: [1, 'two'] }],
        ['reply', { answer: 1 }],
        ['channel', { plain: true }],
        ['channel', { message: [1, 2], index: 4 }],
        ['reply', {}],
        ['channel', { message: {}, index: 5 }]
      ])
      assert.equal(heard[5][1], replyBytes)
      assert.equal(heard[6][1].message, bytes)
      assert.equal(heard.length, 7)
    })
  }

  test('in a run, a listener that throws keeps none of the rest from theirs, and a stop array with a length ends it', () => {
    const cases = [
      // What the listener at the second place does, and who hears what after it.
      { does: 'throw new Error("first")', heard: ['a', 'c', 'b', 'c'], thrown: 'first' },
      { does: 'runStop.length = 1', heard: ['a', 'c'], thrown: undefined }
    ]
    for (const { does, heard, thrown } of cases) {
      const { page, delivery } = hearingPage()
      const channel = page.run('channelId')
      page.run(`window.onceThen = __TESVINE_INTERNALS__.transformCallback((message) => {
        heard.push(['c', message.index])
        if (message.index === 1) { ${does} }
      })`)
      const once = page.run('onceThen')
      const items = [
        ['e', '11\ntick\n1'],
        ['c', `${once} 1\n0`],
        ['e', '12\ntick\n2'],
        ['c', `${once} 2\n0`]
      ]
      let caught
      try {
        delivery.deliverRun(...runArguments(page, items))
      } catch (error) {
        caught = error.message
      }
      assert.ok(channel > 0)
      assert.deepEqual([...page.run('heard')].map(([name]) => name), heard, does)
      assert.equal(caught, thrown, does)
    }
  })
})
