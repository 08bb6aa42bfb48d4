import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, settle } from './fake_window.mjs'

const key = 'k3y-0f-the+process!?'
const plain = (value) => JSON.parse(JSON.stringify(value))

describe('requests to the call endpoint', () => {
  test('a call is one POST to the encoded command with the bridge headers', () => {
    const page = createPage({ invokeKey: key })
    page.bridge.invoke('plugin:window|set_title', { title: 'Hello' }, {
      headers: { 'X-Trace': 'abc', 'content-type': 'text/evil', 'tesvine-invoke-key': 'forged' }
    })
    assert.equal(page.requests.length, 1)
    const { url, init } = page.requests[0]
    assert.equal(url, 'ipc://localhost/plugin%3Awindow%7Cset_title')
    assert.equal(init.method, 'POST')
    assert.equal(init.body, '{"title":"Hello"}')

    const [callback, error] = Object.keys(page.bridge.callbacks)
    assert.deepEqual({ ...init.headers }, {
      'X-Trace': 'abc',
      'Content-Type': 'application/json',
      'Tesvine-Callback': callback,
      'Tesvine-Error': error,
      'Tesvine-Invoke-Key': key
    })
  })

  test('the Windows form of the endpoint', () => {
    const page = createPage({ osName: 'windows', protocolScheme: 'https' })
    page.bridge.invoke('plugin:window|set_title')
    assert.equal(page.requests[0].url, 'https://ipc.localhost/plugin%3Awindow%7Cset_title')
    assert.equal(page.requests[0].init.body, '{}', 'a missing payload is the empty object')
  })

  test('byte payloads travel raw, everything else as JSON', () => {
    const raw = ['new ArrayBuffer(3)', 'new Uint8Array([1, 2, 3])', 'new Float32Array(2)',
      'new DataView(new ArrayBuffer(2))']
    for (const expression of raw) {
      const page = createPage()
      page.run(`window.payload = ${expression}; __TESVINE_INTERNALS__.invoke('plugin:image|new', payload)`)
      const { init } = page.requests[0]
      assert.equal(init.body, page.window.payload, expression)
      assert.equal(init.headers['Content-Type'], 'application/octet-stream', expression)
    }

    const arrayPage = createPage()
    arrayPage.run(`__TESVINE_INTERNALS__.invoke('plugin:image|new', [1, 2, 255])`)
    const { init } = arrayPage.requests[0]
    assert.deepEqual(Array.from(init.body), [1, 2, 255], 'an array travels as the bytes it holds')
    assert.equal(init.body.constructor.name, 'Uint8Array')
    assert.equal(init.headers['Content-Type'], 'application/octet-stream')

    const page = createPage()
    page.run(`__TESVINE_INTERNALS__.invoke('plugin:menu|new', {
      map: new Map([['a', 1], ['b', new Map([['c', 2]])]]),
      bytes: new Uint8Array([7, 8]),
      buffer: new Uint8Array([9]).buffer,
      channel: { id: 5, __TESVINE_TO_IPC_KEY__() { return '__CHANNEL__:' + this.id } },
      nested: [{ deep: { __TESVINE_TO_IPC_KEY__: () => 'hooked' } }],
      text: 'plain'
    })`)
    assert.equal(page.requests[0].init.headers['Content-Type'], 'application/json')
    assert.deepEqual(JSON.parse(page.requests[0].init.body), {
      map: { a: 1, b: { c: 2 } },
      bytes: [7, 8],
      buffer: [9],
      channel: '__CHANNEL__:5',
      nested: [{ deep: 'hooked' }],
      text: 'plain'
    })
  })
  test('special values are converted wherever they sit in an otherwise plain payload', () => {
    const wide = 'Object.fromEntries(Array.from({ length: 80 }, (_, i) => [`k${i}`, i]))'
    const cases = [
      ['{ a: { b: [1, { c: new Map([["x", 1]]) }] } }', { a: { b: [1, { c: { x: 1 } }] } }],
      ['{ a: [[[[[new Uint8Array([4])]]]]] }', { a: [[[[[[4]]]]]] }],
      ['{ __TESVINE_TO_IPC_KEY__: () => "root" }', 'root'],
      ['Object.assign(Object.create(null), { n: null, t: "x", m: new Map() })', { n: null, t: 'x', m: {} }],
      [`Object.assign(${wide}, { last: new Map([["y", 2]]) })`, { ...Object.fromEntries(Array.from({ length: 80 }, (_, i) => [`k${i}`, i])), last: { y: 2 } }],
      ['new (class Point { constructor() { this.x = 1 } })()', { x: 1 }],
      ['{ list: [1, "two", true, null], more: { deep: { deeper: {} } } }', { list: [1, 'two', true, null], more: { deep: { deeper: {} } } }],
      ['{ rgba: [...Array(5000).fill(7), new Uint8Array([9])] }', { rgba: [...Array(5000).fill(7), [9]] }],
      ['{ holes: [1, , [2, , new Map([["h", 3]])]] }', { holes: [1, null, [2, null, { h: 3 }]] }],
      ['{ many: Array.from({ length: 70 }, (_, i) => (i < 69 ? [i] : { m: new Map() })) }', { many: [...Array.from({ length: 69 }, (_, i) => [i]), { m: {} }] }]
    ]
    for (const [expression, expected] of cases) {
      const page = createPage()
      page.run(`__TESVINE_INTERNALS__.invoke('plugin:menu|new', ${expression})`)
      assert.deepEqual(JSON.parse(page.requests[0].init.body), expected, expression)
    }
  })
})

describe('answers from the call endpoint', () => {
  const cases = [
    { answer: { status: 'ok', contentType: 'application/json', body: '{"a":[1]}' }, resolves: { a: [1] } },
    { answer: { status: 'ok', contentType: 'application/json, text/plain', body: '7' }, resolves: 7 },
    { answer: { status: 'ok', contentType: 'text/plain', body: 'hi' }, resolves: 'hi' },
    { answer: { status: 'ok', contentType: 'application/octet-stream', body: 'AB' }, resolves: [65, 66] },
    { answer: { status: 'ok', body: 'C' }, resolves: [67] },
    { answer: { status: 'error', contentType: 'application/json', body: '"Command x not allowed by ACL"' },
      rejects: 'Command x not allowed by ACL' },
    { answer: { contentType: 'text/plain', body: 'missing Origin header' }, rejects: 'missing Origin header' },
    { answer: { status: 'OK', contentType: 'application/json', body: 'null' }, rejects: null }
  ]
  for (const { answer, resolves, rejects } of cases) {
    test(`${answer.status} ${answer.contentType} ${answer.body}`, async () => {
      const page = createPage()
      const call = page.bridge.invoke('plugin:app|name')
      page.requests[0].answer(answer)
      if (rejects !== undefined) {
        await assert.rejects(call, (reason) => {
          assert.deepEqual(reason, rejects)
          return true
        })
      } else {
        const value = await call
        if (value instanceof ArrayBuffer) assert.deepEqual([...new Uint8Array(value)], resolves)
        else assert.deepEqual(plain(value), resolves)
      }
      assert.equal(page.posted.length, 0)
      assert.equal(page.warnings.length, 0)
      assert.equal(Object.keys(page.bridge.callbacks).length, 0)
    })
  }
})

describe('falling back to the message endpoint', () => {
  for (const [name, failure] of [
    ['a failed request', (request) => request.fail()],
    ['an unreadable answer', (request) => request.answer({ status: 'ok', contentType: 'application/json', failRead: true })],
    ['an answer that is not JSON', (request) => request.answer({ status: 'ok', contentType: 'application/json', body: '{' })]
  ]) {
    test(`${name} repeats the call as a posted message`, async () => {
      const page = createPage({ invokeKey: key })
      const call = page.run(`__TESVINE_INTERNALS__.invoke('plugin:__TESVINE_CHANNEL__|fetch',
        { n: new Map([['x', 1]]) }, { headers: { 'Tesvine-Channel-Id': '12' } })`)
      const [callback, error] = Object.keys(page.bridge.callbacks).map(Number)
      failure(page.requests[0])
      await settle()

      assert.equal(page.warnings.length, 1)
      assert.equal(page.posted.length, 1)
      assert.deepEqual(JSON.parse(page.posted[0]), {
        cmd: 'plugin:__TESVINE_CHANNEL__|fetch',
        callback,
        error,
        payload: { n: { x: 1 } },
        options: { headers: { 'Tesvine-Channel-Id': '12' }, customProtocolIpcBlocked: true },
        __TESVINE_INVOKE_KEY__: key
      })

      // The host answers a posted message by running the callback.
      page.run(`window.__TESVINE_INTERNALS__.runCallback(${callback}, {"done":true})`)
      assert.deepEqual(plain(await call), { done: true })

      // The rest of the document skips the call endpoint.
      page.bridge.invoke('plugin:app|name')
      page.run(`__TESVINE_INTERNALS__.invoke('plugin:app|version', new Uint8Array([1, 2]))`)
      assert.equal(page.requests.length, 1)
      assert.equal(page.posted.length, 3)
      const second = JSON.parse(page.posted[1])
      assert.equal(second.cmd, 'plugin:app|name')
      assert.deepEqual(second.payload, {})
      assert.deepEqual(second.options, { customProtocolIpcBlocked: true })
      assert.deepEqual(JSON.parse(page.posted[2]).payload, [1, 2])
      assert.equal(page.warnings.length, 1)
    })
  }

  test('a new document starts with the call endpoint again', async () => {
    const first = createPage()
    first.bridge.invoke('a')
    first.requests[0].fail()
    await settle()
    const reloaded = createPage()
    reloaded.bridge.invoke('a')
    assert.equal(reloaded.requests.length, 1)
    assert.equal(reloaded.posted.length, 0)
  })

  test('a failure of the message endpoint itself rejects the call', async () => {
    const page = createPage({ withIpc: false })
    const call = page.bridge.invoke('a')
    page.requests[0].fail()
    await assert.rejects(call, { name: 'TypeError' })
    assert.equal(Object.keys(page.bridge.callbacks).length, 0)
  })

  // The host drops a posted text over its limit unread; the page refuses to post it, counting
  // the text in UTF-8 with the key joined to it, as the host receives it.
  test('a posted text over the limit is refused in the page, byte-exactly', async () => {
    const limit = 400
    const refusal = `the posted message is larger than the limit of ${limit} bytes`
    const fillers = [['ascii', 'x', 1], ['two bytes', 'é', 2], ['three bytes', '€', 3],
      ['surrogate pair', '😀', 4], ['lone surrogate', '\ud800', 6]]
    for (const osName of ['linux', 'windows']) {
      for (const [name, filler, width] of fillers) {
        const what = `${osName}, ${name}`
        const page = createPage({ osName, invokeKey: key, maxPostedBytes: limit })
        page.bridge.invoke('first')
        page.requests[0].fail()
        await settle()
        const send = async (value) => {
          page.window.value = value
          const before = page.posted.length
          const refused = []
          page.run(`__TESVINE_INTERNALS__.invoke('echo', { value })`).catch((r) => refused.push(r))
          await settle()
          return { refused, posted: page.posted.slice(before) }
        }
        const base = Buffer.byteLength((await send('')).posted[0])
        // As many fillers as fit, then ASCII up to `size` bytes.
        const post = (size) => {
          const count = Math.floor((size - base) / width)
          return send(filler.repeat(count) + 'x'.repeat(size - base - count * width))
        }
        const atLimit = await post(limit)
        assert.equal(atLimit.posted.length, 1, what)
        assert.deepEqual(atLimit.refused, [], what)
        assert.equal(Buffer.byteLength(atLimit.posted[0]), limit, what)

        const over = await post(limit + 1)
        assert.deepEqual(over.posted, [], what)
        assert.deepEqual(over.refused, [refusal], what)
        assert.equal((await send('after')).posted.length, 1, `${what}: the document goes on posting`)
      }
    }
  })
})

// Everything reachable from an object through own members, prototypes and source texts.
function reachableTexts(root) {
  const seen = new Set()
  const texts = []
  const visit = (value, depth) => {
    if (value === null || depth > 8) return
    if (typeof value === 'string') return texts.push(value)
    if (typeof value !== 'object' && typeof value !== 'function') return
    if (seen.has(value)) return
    seen.add(value)
    if (typeof value === 'function') texts.push(Function.prototype.toString.call(value))
    for (const name of Reflect.ownKeys(value)) {
      const descriptor = Reflect.getOwnPropertyDescriptor(value, name)
      for (const member of [descriptor.value, descriptor.get, descriptor.set]) visit(member, depth + 1)
    }
    visit(Reflect.getPrototypeOf(value), depth + 1)
  }
  visit(root, 0)
  return texts
}

// A page that, once the bridge scripts ran, hooks everything a sender might be tempted to
// use, and records in `spied` every value its hooks are handed (receivers and arguments).
// `relayed` gets the texts it reads from the relay event (Linux) through the genuine getter.
const hostilePage = `(() => {
  const apply = Reflect.apply
  const record = (...values) => { spied.push(values) }
  const hook = (object, name) => {
    const original = object[name]
    Object.defineProperty(object, name, {
      value: function (...args) { record(name, this, args); return apply(original, this, args) },
      writable: true, configurable: true
    })
  }

  hook(UserMessageHandler.prototype, 'postMessage')
  for (const type of [Map, Uint8Array, ArrayBuffer, Object, Function]) {
    Object.defineProperty(type, Symbol.hasInstance, { value (value) { record('hasInstance', value); return false } })
  }
  hook(JSON, 'stringify')
  hook(JSON, 'parse')
  for (const name of ['slice', 'toLowerCase', 'concat', 'trimStart', 'split', 'replace']) hook(String.prototype, name)
  for (const name of ['call', 'apply', 'bind']) hook(Function.prototype, name)
  for (const name of ['from', 'isArray']) hook(Array, name)
  for (const name of ['fromEntries', 'keys', 'create', 'assign', 'defineProperty']) hook(Object, name)
  hook(Map.prototype, 'entries')
  hook(Map.prototype, Symbol.iterator)
  hook(Object.getPrototypeOf(Uint8Array.prototype), Symbol.iterator)
  hook(ArrayBuffer, 'isView')
  hook(EventTarget.prototype, 'dispatchEvent')
  hook(window, 'fetch')
  hook(Promise, 'reject')
  const genuineDetail = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get
  window.CustomEvent = function (...args) { record('CustomEvent', args); return {} }
  Object.defineProperty(CustomEvent.prototype, 'detail', { get () { record('detail', this); return '' } })
  // ('get', 'set' and 'value' would also break the test realm's own property lookups.)
  for (const name of ['__TESVINE_INVOKE_KEY__', 'Tesvine-Invoke-Key', 'toJSON', 'detail', 'headers',
    'body', 'method', 'signal', 'options', 'cmd', 'callback', 'error', 'payload', 'bubbles',
    'customProtocolIpcBlocked', 'length', '0', 'done']) {
    Object.defineProperty(Object.prototype, name, {
      get () { record('get', name, this); return undefined },
      set (value) { record('set', name, this, value) },
      configurable: true
    })
  }
  document.addEventListener('tesvine-ipc-relay', (event) => {
    record('listener', event)
    relayed.push(apply(genuineDetail, event, []))
  })
})()`

describe('the invoke key', () => {
  test('stays hidden from a hostile page that forces the fallback', async () => {
    for (const osName of ['linux', 'windows']) {
      const page = createPage({ osName, invokeKey: key })
      const spied = []
      const relayed = []
      Object.assign(page.window, { spied, relayed })
      page.run(hostilePage)
      page.run(`__TESVINE_INTERNALS__.invoke('plugin:menu|new', {
        map: new Map([['a', new Map([['b', 1]])], ['__proto__', 2]]),
        bytes: new Uint8Array([7, 8]),
        buffer: new Uint8Array([9]).buffer,
        channel: { __TESVINE_TO_IPC_KEY__: () => '__CHANNEL__:5' }
      }, { headers: { 'X-Trace': 'abc' } })`)
      assert.equal(page.requests.length, 1, `${osName}: the captured fetch made the request`)
      assert.equal(page.requests[0].init.headers['Tesvine-Invoke-Key'], key)
      page.requests[0].fail()
      await settle()

      // The host still gets the whole call, with the key.
      assert.equal(page.posted.length, 1, osName)
      const message = JSON.parse(page.posted[0])
      assert.equal(message.__TESVINE_INVOKE_KEY__, key)
      assert.deepEqual(message.payload, {
        map: { a: { b: 1 }, ['__proto__']: 2 },
        bytes: [7, 8],
        buffer: [9],
        channel: '__CHANNEL__:5'
      })
      assert.deepEqual(message.options, { headers: { 'X-Trace': 'abc' }, customProtocolIpcBlocked: true })

      // The hooks were handed the page's own values, and nothing that holds the key.
      const texts = reachableTexts(spied)
      assert.ok(texts.some((text) => text.includes('__CHANNEL__:5')), 'the payload reached them')
      assert.ok(texts.every((text) => !text.includes(key)), osName)
      if (osName === 'linux') {
        // What is handed to the bridge world is the page's own call, without the key.
        assert.equal(relayed.length, 1)
        assert.equal(JSON.parse(relayed[0]).cmd, 'plugin:menu|new')
        assert.ok(!relayed[0].includes(key))
      }
      assert.deepEqual(page.listenerErrors, [])
    }
  })

  test('cannot be read from the bridge or the globals the scripts define', async () => {
    const page = createPage({ invokeKey: key })
    const { window } = page
    const roots = [window.__TESVINE_INTERNALS__, window.__TESVINE_EVENT_PLUGIN_INTERNALS__,
      window.__internal_unstable_listeners_function_id__,
      window.__internal_unstable_listeners_object_id__, window.ipc]
    const texts = roots.flatMap(reachableTexts)
    assert.ok(texts.some((text) => text.includes('function postMessage')), 'sources were visited')
    assert.ok(texts.every((text) => !text.includes(key)))

    // It is still what the host receives.
    page.bridge.invoke('a')
    assert.equal(page.requests[0].init.headers['Tesvine-Invoke-Key'], key)
  })

  test('stays hidden from a page that replaces globals after the scripts ran', async () => {
    const page = createPage({ invokeKey: key })
    const spied = []
    page.window.spied = spied
    page.run(`
      const stringify = JSON.stringify
      let recording = false
      const record = (...args) => {
        if (recording) return
        recording = true
        try { spied.push(stringify(args)) } catch (e) { spied.push(String(args)) } finally { recording = false }
      }
      for (const name of ['signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer',
        'integrity', 'keepalive', 'window', 'duplex', 'priority', 'toJSON']) {
        Object.defineProperty(Object.prototype, name, { get() { record(this); return undefined }, configurable: true })
      }
      Object.defineProperty(Object.prototype, 'Tesvine-Invoke-Key', { set(value) { record(value) }, configurable: true })
      JSON.stringify = (...args) => { record('stringify', args); return stringify(...args) }
      window.fetch = (...args) => { record('fetch', args) }
      Function.prototype.call = function () { record('call', arguments) }
    `)
    page.bridge.invoke('a', { x: 1 })
    page.requests[0].fail()
    await settle()
    assert.equal(page.posted.length, 1, 'the call still reached the host')
    assert.ok(spied.every((text) => !text.includes(key)))
  })
})
