import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, settle } from './fake_window.mjs'
import { renderScripts } from './render.mjs'

const plain = (value) => JSON.parse(JSON.stringify(value))
// Errors thrown in the page come from its own realm.
const typeError = { name: 'TypeError' }

describe('page globals', () => {
  test('the page marker and the fixed members of the bridge object', () => {
    const page = createPage({ windowLabel: 'second', webviewLabel: 'inner' })
    const { window, bridge } = page

    assert.equal(window.isTesvine, true)
    assert.equal(Object.getOwnPropertyDescriptor(bridge, 'plugins').writable, true)
    assert.deepEqual(plain(bridge.metadata), {
      currentWindow: { label: 'second' },
      currentWebview: { label: 'inner' }
    })

    const fixed = ['metadata', '__TESVINE_PATTERN__', 'ipc', 'postMessage', 'convertFileSrc',
      'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks', 'invoke']
    for (const name of fixed) {
      const descriptor = Object.getOwnPropertyDescriptor(bridge, name)
      assert.ok(descriptor, `${name} is defined`)
      assert.equal(descriptor.writable, false, name)
      assert.equal(descriptor.enumerable, false, name)
      assert.equal(descriptor.configurable, false, name)
    }
    assert.deepEqual(Object.keys(bridge), ['plugins'])
    for (const name of ['isTesvine', '__TESVINE_INTERNALS__', '__internal_unstable_listeners_object_id__',
      '__internal_unstable_listeners_function_id__', '__TESVINE_EVENT_PLUGIN_INTERNALS__']) {
      assert.equal(Object.getOwnPropertyDescriptor(window, name).configurable, false, name)
    }

    // A page cannot swap a member for its own.
    assert.throws(() => page.run("'use strict'; __TESVINE_INTERNALS__.invoke = () => 1"), typeError)
    assert.throws(() => page.run("Object.defineProperty(__TESVINE_INTERNALS__, 'runCallback', { value: 1 })"), typeError)
  })

  test('the pattern member is deep-frozen and the forwarder is frozen', () => {
    const { window, bridge } = createPage()
    assert.equal(bridge.__TESVINE_PATTERN__.pattern, 'brownfield')
    assert.ok(window.Object.isFrozen(bridge.__TESVINE_PATTERN__))
    assert.equal(typeof bridge.ipc, 'function')
    assert.ok(window.Object.isFrozen(bridge.ipc))
  })

  test('an existing bridge object is kept by the bootstrap', () => {
    const page = createPage()
    const before = page.bridge
    page.run(renderScripts()[0])
    assert.equal(page.window.__TESVINE_INTERNALS__, before)
    assert.equal(typeof page.window.__TESVINE_INTERNALS__.invoke, 'function')
  })

  test('Object.prototype is frozen only when the configuration asks for it', () => {
    assert.equal(createPage().run('Object.isFrozen(Object.prototype)'), false)
    const page = createPage({ freezePrototypes: true })
    assert.equal(page.run('Object.isFrozen(Object.prototype)'), true)
    page.bridge.invoke('plugin:app|version')
    assert.equal(page.requests.length, 1, 'calls still work on a frozen prototype')
  })

  test('the path constants follow the operating system and are read-only', () => {
    for (const [osName, sep, delimiter] of [['linux', '/', ':'], ['windows', '\\', ';']]) {
      const page = createPage({ osName })
      assert.deepEqual(plain(page.bridge.plugins.path), { sep, delimiter })
      assert.throws(() => page.run("'use strict'; __TESVINE_INTERNALS__.plugins.path = {}"), typeError)
      assert.throws(() => page.run("'use strict'; __TESVINE_INTERNALS__.plugins.path.sep = 'x'"), typeError)
    }
  })
})

describe('convertFileSrc', () => {
  const cases = [
    { osName: 'linux', scheme: 'http', args: ['/home/a b/c#1.png'], url: 'asset://localhost/%2Fhome%2Fa%20b%2Fc%231.png' },
    { osName: 'linux', scheme: 'http', args: ['plugin:window|set_title', 'ipc'], url: 'ipc://localhost/plugin%3Awindow%7Cset_title' },
    { osName: 'windows', scheme: 'http', args: ['C:\\a b.png'], url: 'http://asset.localhost/C%3A%5Ca%20b.png' },
    { osName: 'windows', scheme: 'https', args: ['x/y', 'ipc'], url: 'https://ipc.localhost/x%2Fy' }
  ]
  for (const { osName, scheme, args, url } of cases) {
    test(`${osName} ${scheme} ${args.join(' ')}`, () => {
      const page = createPage({ osName, protocolScheme: scheme })
      assert.equal(page.bridge.convertFileSrc(...args), url)
    })
  }
})

describe('callbacks', () => {
  test('a callback runs every time, a once-callback once', () => {
    const page = createPage()
    const { bridge } = page
    const seen = []
    const always = bridge.transformCallback((data) => seen.push(['always', data]))
    const once = bridge.transformCallback((data) => {
      seen.push(['once', data])
      return 'result'
    }, true)
    assert.notEqual(always, once)

    bridge.runCallback(always, 1)
    bridge.runCallback(always, 2)
    assert.equal(bridge.runCallback(once, 3), 'result')
    bridge.runCallback(once, 4)

    assert.deepEqual(seen, [['always', 1], ['always', 2], ['once', 3]])
    assert.equal(page.warnings.length, 1)
    assert.deepEqual(Object.keys(bridge.callbacks), [String(always)])

    bridge.unregisterCallback(always)
    bridge.runCallback(always, 5)
    assert.equal(seen.length, 3)
    assert.equal(page.warnings.length, 2)
  })

  test('identifiers come from the page random source as unsigned 32-bit values', () => {
    const page = createPage()
    page.run('crypto.getRandomValues = (a) => { a[0] = 4294967295; return a }')
    assert.equal(page.bridge.transformCallback(() => {}), 4294967295)
  })

  test('the page cannot write through the callbacks member', () => {
    const page = createPage()
    const { bridge } = page
    const seen = []
    page.window.seen = seen
    const id = bridge.transformCallback((data) => seen.push(data))
    const table = '__TESVINE_INTERNALS__.callbacks'
    const attempts = [
      `${table}[${id}] = () => seen.push('swapped')`,
      `${table}[77] = () => seen.push('planted')`,
      `delete ${table}[${id}]`,
      `Object.defineProperty(${table}, 77, { value: () => seen.push('planted') })`,
      `Object.setPrototypeOf(${table}, { 77: () => seen.push('inherited') })`,
      `Object.preventExtensions(${table})`,
      `Object.freeze(${table})`
    ]
    for (const attempt of attempts) {
      assert.throws(() => page.run(`'use strict'; ${attempt}`), typeError, attempt)
      page.run(`try { ${attempt} } catch (error) {}`)
    }

    bridge.runCallback(id, 'kept')
    bridge.runCallback(77, 'lost')
    assert.deepEqual(seen, ['kept'])
    assert.equal(page.warnings.length, 1, 'the planted identifier is unknown')

    // The view still reads through to the table the bridge keeps changing.
    const once = bridge.transformCallback(() => 'ran', true)
    assert.equal(typeof bridge.callbacks[once], 'function')
    assert.deepEqual(Object.keys(bridge.callbacks), [String(id), String(once)])
    assert.equal(bridge.runCallback(once), 'ran')
    assert.deepEqual(Object.keys(bridge.callbacks), [String(id)])
  })

  test('running a missing callback writes one warning naming it and does nothing else', () => {
    const page = createPage()
    assert.equal(page.bridge.runCallback(31337, { a: 1 }), undefined)
    assert.equal(page.warnings.length, 1)
    assert.match(String(page.warnings[0][0]), /31337/)
    assert.match(String(page.warnings[0][0]), /reload/)
    assert.equal(page.errors.length, 0)
    assert.equal(page.requests.length, 0)
    assert.equal(page.posted.length, 0)
  })
})

describe('invoke', () => {
  test('the answer settles the promise and removes both callbacks', async () => {
    const page = createPage()
    const { bridge } = page
    const resolved = bridge.invoke('plugin:app|name')
    const rejected = bridge.invoke('plugin:app|version')
    assert.equal(Object.keys(bridge.callbacks).length, 4)

    const headers = (i) => page.requests[i].init.headers
    bridge.runCallback(Number(headers(0)['Tesvine-Callback']), 'Tesvine')
    bridge.runCallback(Number(headers(1)['Tesvine-Error']), 'denied')
    assert.equal(await resolved, 'Tesvine')
    await assert.rejects(rejected, (reason) => reason === 'denied')
    assert.equal(Object.keys(bridge.callbacks).length, 0)
  })

  test('either identifier settles its call, given as a number or as its decimal text', async () => {
    const cases = [
      ['result as a number', 'Tesvine-Callback', Number, { ok: 'answer' }],
      ['result as text', 'Tesvine-Callback', String, { ok: 'answer' }],
      ['error as a number', 'Tesvine-Error', Number, { error: 'answer' }],
      ['error as text', 'Tesvine-Error', String, { error: 'answer' }]
    ]
    for (const [name, header, form, expected] of cases) {
      const page = createPage()
      const { bridge } = page
      const call = bridge.invoke('plugin:app|name')
      const headers = page.requests[0].init.headers
      bridge.runCallback(form(headers[header]), 'answer')
      bridge.runCallback(Number(headers['Tesvine-Callback']), 'late')
      bridge.runCallback(Number(headers['Tesvine-Error']), 'late')
      const outcome = await call.then((ok) => ({ ok }), (error) => ({ error }))
      assert.deepEqual(outcome, expected, name)
      assert.equal(page.warnings.length, 2, `${name}: a second answer finds no call`)
      assert.equal(Object.keys(bridge.callbacks).length, 0, name)
    }
  })

  test('identifiers that meet give way, so every call keeps its own answer', async () => {
    const page = createPage()
    const { bridge } = page
    // A random source that draws the same value every time.
    page.run('crypto.getRandomValues = (a) => { a.fill(7); return a }')
    const first = bridge.invoke('plugin:app|name')
    const second = bridge.invoke('plugin:app|version')
    const once = bridge.transformCallback(() => {}, true)
    const ids = [0, 1].flatMap((i) => [
      Number(page.requests[i].init.headers['Tesvine-Callback']),
      Number(page.requests[i].init.headers['Tesvine-Error'])
    ])
    assert.equal(new Set([...ids, once]).size, 5)
    bridge.runCallback(ids[2], 'second')
    bridge.runCallback(ids[0], 'first')
    assert.equal(await first, 'first')
    assert.equal(await second, 'second')
  })

  test('calls made before the forwarder exists are sent in order by the 50 ms poll', async () => {
    const page = createPage({
      beforeBundle: `(() => {
        const define = Object.defineProperty
        let held
        Object.defineProperty = (target, name, descriptor) => {
          if (name !== 'ipc') return define(target, name, descriptor)
          held = () => define(target, name, descriptor)
          return target
        }
        window.releaseIpc = () => held()
      })()`
    })
    const { bridge } = page
    bridge.invoke('first')
    bridge.invoke('second')
    page.tick(200)
    assert.equal(page.requests.length, 0, 'nothing is sent while the forwarder is missing')

    page.run('releaseIpc()')
    bridge.invoke('third')
    page.tick(49)
    assert.equal(page.requests.length, 0, 'the queue waits for the next poll')
    page.tick(1)
    assert.deepEqual(page.requests.map((r) => r.url),
      ['ipc://localhost/first', 'ipc://localhost/second', 'ipc://localhost/third'])

    bridge.invoke('fourth')
    assert.equal(page.requests.at(-1).url, 'ipc://localhost/fourth', 'later calls go at once')
    page.tick(1000)
    assert.equal(page.requests.length, 4)
  })

  test('a call that cannot be serialised rejects instead of staying pending', async () => {
    const page = createPage()
    const call = page.run('const cyclic = {}; cyclic.self = cyclic; __TESVINE_INTERNALS__.invoke("x", cyclic)')
    await assert.rejects(call, (error) => error.name === 'TypeError')
    assert.equal(Object.keys(page.bridge.callbacks).length, 0)
    await settle()
  })
})

describe('events', () => {
  // What the host's registration script leaves in the page for two listeners of "ping".
  function pageWithListeners() {
    const page = createPage()
    const seen = []
    page.window.seen = seen
    page.run(`
      const first = __TESVINE_INTERNALS__.transformCallback((data) => seen.push(['first', data.id, data]))
      const second = __TESVINE_INTERNALS__.transformCallback((data) => seen.push(['second', data.id, data]))
      window.__internal_unstable_listeners_object_id__ = Object.create(null)
      __internal_unstable_listeners_object_id__.ping = Object.create(null)
      Object.defineProperty(__internal_unstable_listeners_object_id__.ping, 4,
        { value: { target: { kind: 'Any' }, handlerId: first }, configurable: true })
      Object.defineProperty(__internal_unstable_listeners_object_id__.ping, 9,
        { value: { target: { kind: 'Window', label: 'main' }, handlerId: second }, configurable: true })
    `)
    const deliver = (ids, payload = null) =>
      page.run(`(function () {
        const f = window['__internal_unstable_listeners_function_id__']
        if (f) f({ event: 'ping', payload: ${JSON.stringify(payload)} }, ${JSON.stringify(ids)})
      })()`)
    return { page, seen, deliver }
  }

  test('delivery runs the matched callbacks in order, each with its own id', () => {
    const { page, seen, deliver } = pageWithListeners()
    deliver([9, 77, 4], { n: 1 })
    assert.deepEqual(seen.map(([name, id]) => [name, id]), [['second', 9], ['first', 4]])
    assert.equal(seen[0][2], seen[1][2], 'the same event data object goes to every listener')
    assert.deepEqual(plain(seen[1][2]), { event: 'ping', payload: { n: 1 }, id: 4 })
    assert.equal(page.warnings.length, 0)

    deliver([])
    page.run(`window.__internal_unstable_listeners_function_id__({ event: 'other', payload: null }, [4])`)
    assert.equal(seen.length, 2)
  })

  test('unregisterListener drops the callback but keeps the record', () => {
    const { page, seen, deliver } = pageWithListeners()
    page.run('__TESVINE_EVENT_PLUGIN_INTERNALS__.unregisterListener("ping", 4)')
    page.run('__TESVINE_EVENT_PLUGIN_INTERNALS__.unregisterListener("nobody", 4)')
    assert.ok(page.run('__internal_unstable_listeners_object_id__.ping[4]'))
    assert.equal(page.requests.length, 0, 'the host is not called')

    deliver([4, 9])
    assert.deepEqual(seen.map(([name]) => name), ['second'])
    assert.equal(page.warnings.length, 1, 'the removed callback is reported once per delivery')
  })

  test('the listener registry exists from the start and cannot be replaced', () => {
    const { page, seen, deliver } = pageWithListeners()
    const registry = page.window.__internal_unstable_listeners_object_id__
    assert.equal(Object.getPrototypeOf(registry), null)
    for (const attempt of [
      'window.__internal_unstable_listeners_object_id__ = Object.create(null)',
      "Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: {} })"
    ]) {
      assert.throws(() => page.run(`'use strict'; ${attempt}`), typeError, attempt)
    }
    assert.equal(page.window.__internal_unstable_listeners_object_id__, registry)
    deliver([4])
    assert.deepEqual(seen.map(([name]) => name), ['first'])
  })

  test('a throwing listener does not keep the others from the event', () => {
    const { page, seen, deliver } = pageWithListeners()
    page.run(`Object.defineProperty(__internal_unstable_listeners_object_id__.ping, 1,
      { value: { handlerId: __TESVINE_INTERNALS__.transformCallback(() => { throw new Error('boom') }) } })`)
    deliver([1, 4])
    assert.deepEqual(seen.map(([name]) => name), ['first'])
    assert.equal(page.errors.length, 1)
  })
})
