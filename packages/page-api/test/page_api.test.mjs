// The typed page API against the real page scripts in the fake window of tests/js: each
// call must reach the host as the command key and arguments the host reads, and answers,
// errors, events and channel messages must come back typed.
import assert from 'node:assert/strict'
import { afterEach, beforeEach, describe, test } from 'node:test'
import { pathToFileURL } from 'node:url'
import path from 'node:path'

import { createPage, settle } from '../../../tests/js/fake_window.mjs'

const dist = process.env.PAGE_API_DIST ?? new URL('../dist/', import.meta.url).pathname
const api = await import(pathToFileURL(path.join(dist, 'index.js')).href)

let page

// The page scripts live in their own realm; the API finds the bridge on the global object.
beforeEach(() => {
  page = createPage()
  globalThis.__TESVINE_INTERNALS__ = page.bridge
  globalThis.isTesvine = true
})
afterEach(() => {
  delete globalThis.__TESVINE_INTERNALS__
  delete globalThis.isTesvine
  delete globalThis.__TESVINE_EVENT_PLUGIN_INTERNALS__
})

const commandOf = (request) => decodeURIComponent(request.url.replace('ipc://localhost/', ''))

// Answers every call the page has sent so far with what `host` gives for it:
// { ok: value } or { error: value }.
async function answer(host) {
  await settle()
  const pending = page.requests.splice(0)
  for (const request of pending) {
    const headers = request.init.headers
    const reply = host(commandOf(request), JSON.parse(request.init.body))
    if ('error' in reply) page.bridge.runCallback(Number(headers['Tesvine-Error']), reply.error)
    else page.bridge.runCallback(Number(headers['Tesvine-Callback']), reply.ok)
  }
  return pending.map((r) => [commandOf(r), JSON.parse(r.init.body)])
}

describe('commands', () => {
  test('each function sends its command key and arguments and resolves with the answer', async () => {
    const calls = [
      [() => api.appWindow.innerSize(), 'plugin:window|inner_size', {}, { width: 800, height: 600 }],
      [() => api.appWindow.isMaximized({ label: 'other' }), 'plugin:window|is_maximized', { label: 'other' }, true],
      [() => api.path.resolveDirectory({ directory: api.Folder.AppLocalData, path: 'x' }), 'plugin:path|resolve_directory',
        { directory: api.Folder.AppLocalData, path: 'x' }, '/home/u/.local/share/com.tesvine.app/x'],
      [() => api.app.tesvineVersion(), 'plugin:app|tesvine_version', {}, '0.2.0'],
      [() => api.commands.menu.setAsHelpMenuForNsapp(), 'plugin:menu|set_as_help_menu_for_nsapp', {}, null, undefined]
    ]
    // A fifth entry is what the function resolves with when that is not the host's answer.
    for (const [run, key, args, value, ...resolved] of calls) {
      const result = run()
      const sent = await answer(() => ({ ok: value }))
      assert.deepEqual(sent, [[key, args]])
      assert.deepEqual(await result, resolved.length > 0 ? resolved[0] : value)
    }
  })

  test('failures become typed errors that keep the host text', async () => {
    const cases = [
      ['Command plugin:window|inner_size not allowed by ACL', api.NotAllowedError],
      ['plugin tray not found', api.UnknownCommandError],
      ['invalid args `label` for command `inner_size`: invalid type: integer `1`, expected a string',
        api.InvalidArgumentError],
      ['this platform does not offer the command set_progress_bar', api.UnavailableError],
      ['window not found', api.NotFoundError],
      ['webview not found', api.NotFoundError],
      ['The resource id 7 is invalid.', api.NotFoundError],
      ['unknown path', api.NotFoundError],
      ['path does not have a parent', api.NotFoundError],
      ['path does not have an extension', api.NotFoundError],
      ['from_bytes is supported only when the host is built with ICO or PNG decoding, and this one is built without it',
        api.UnavailableError],
      ['unexpected menu item kind', api.InvalidArgumentError],
      ['invalid channel value `x`, expected a string in the `__CHANNEL__:ID` format', api.InvalidArgumentError],
      ['menu error: a menu cannot contain itself', api.TesvineError],
      ['unknown path, or so', api.TesvineError],
      ['something else', api.TesvineError]
    ]
    for (const [text, kind] of cases) {
      const result = api.appWindow.innerSize()
      await answer(() => ({ error: text }))
      await assert.rejects(result, (error) => {
        assert.equal(error.constructor, kind, text)
        assert.equal(error.message, text)
        assert.equal(error.command, 'plugin:window|inner_size')
        return true
      })
    }
    const arguments_ = [
      ['invalid args `label` for command `inner_size`: bad', 'label'],
      ['unexpected menu item kind', 'kind']
    ]
    for (const [text, argument] of arguments_) {
      const invalid = api.appWindow.innerSize()
      await answer(() => ({ error: text }))
      await assert.rejects(invalid, (error) => error.argument === argument)
    }
  })

  test('a command that answers nothing resolves with nothing, wrappers included', async () => {
    const menu = new api.menu.Menu(9, 'm', 'Menu')
    const calls = [
      () => api.resources.close({ rid: 3 }),
      () => api.events.emit('x', 1),
      () => menu.setText('t'),
      () => menu.setAsWindowMenu(),
      () => api.commands.events.unlisten({ event: 'x', eventId: 1 })
    ]
    for (const run of calls) {
      const result = run()
      // set_as_window_menu answers the menu it replaced; the wrapper keeps to the convention.
      await answer((key) => ({ ok: key === 'plugin:menu|set_as_window_menu' ? [4, 'old'] : null }))
      assert.equal(await result, undefined, run.toString())
    }
  })

  test('outside the shell a call fails at once with NoBridgeError', async () => {
    delete globalThis.__TESVINE_INTERNALS__
    assert.equal(api.inShell(), false)
    await assert.rejects(api.app.name(), api.NoBridgeError)
  })

  test('outside the shell a channel is made, and rejects where it is first used', async () => {
    delete globalThis.__TESVINE_INTERNALS__
    const channel = new api.Channel(() => {})
    await assert.rejects(api.commands.menu.new({ kind: 'Menu', handler: channel }), api.NoBridgeError)
    await assert.rejects(api.menu.Menu.new({ items: [{ id: 'a', text: 'A' }] }), api.NoBridgeError)
    assert.throws(() => channel.id, api.NoBridgeError)
    channel.close()
    assert.equal(page.requests.length, 0)
  })
})

describe('events', () => {
  test('listen registers a handler, hears typed payloads and unlistens', async () => {
    const heard = []
    const listening = api.events.listen(api.BuiltInEvent.Resize, (e) => heard.push(JSON.stringify(e.payload)), { target: 'main' })
    const [[key, args]] = await answer(() => ({ ok: 42 }))
    assert.equal(key, 'plugin:event|listen')
    assert.deepEqual(args.target, { kind: 'AnyLabel', label: 'main' })
    assert.equal(args.event, 'tesvine://resize')
    const unlisten = await listening

    // What the host's delivery does: the registry entry, then the delivery function.
    page.run(`Object.defineProperty(__internal_unstable_listeners_object_id__, 'tesvine://resize',
      { value: { 42: { target: { kind: 'AnyLabel', label: 'main' }, handlerId: ${args.handler} } } })`)
    page.run(`__internal_unstable_listeners_function_id__(
      { event: 'tesvine://resize', payload: { width: 10, height: 20 } }, [42])`)
    assert.deepEqual(heard, ['{"width":10,"height":20}'])

    const stopping = unlisten()
    assert.deepEqual(await answer(() => ({ ok: null })),
      [['plugin:event|unlisten', { event: 'tesvine://resize', eventId: 42 }]])
    await stopping
    assert.equal(page.bridge.callbacks[args.handler], undefined, 'the handler is gone')
  })

  test('a refused listen drops its handler', async () => {
    const before = Object.keys(page.bridge.callbacks).length
    const listening = api.events.listen('x', () => {})
    await answer(() => ({ error: 'Command plugin:event|listen not allowed by ACL' }))
    await assert.rejects(listening, api.NotAllowedError)
    assert.equal(Object.keys(page.bridge.callbacks).length, before)
  })

  test('the built-in event names are the host prefix and its suffixes', () => {
    assert.ok(api.builtInEventNames.includes('tesvine://close-requested'))
    assert.ok(api.builtInEventNames.every((name) => name.startsWith(api.builtInEventPrefix)))
    assert.deepEqual(Object.values(api.BuiltInEvent), [...api.builtInEventNames])
    assert.equal(api.BuiltInEvent.CloseRequested, 'tesvine://close-requested')
  })

  test('a name with the built-in prefix that is no built-in name never reaches the host', async () => {
    const before = Object.keys(page.bridge.callbacks).length
    const calls = [
      () => api.events.listen('tesvine://close-requestd', () => {}),
      () => api.events.once('tesvine://resized', () => {}),
      () => api.events.emit('tesvine://focused'),
      () => api.events.emitTo('main', 'tesvine://blurr')
    ]
    for (const run of calls) {
      await assert.rejects(run(), (error) => error instanceof api.InvalidArgumentError && error.argument === 'event')
    }
    await settle()
    assert.equal(page.requests.length, 0)
    assert.equal(Object.keys(page.bridge.callbacks).length, before)
    const listening = api.events.listen('tesvine-like://mine', () => {})
    assert.deepEqual((await answer(() => ({ ok: 1 }))).map(([key]) => key), ['plugin:event|listen'])
    await listening
  })
})

describe('channels and menus', () => {
  test('a channel serialises as its callback and hands messages on in the host order', async () => {
    const seen = []
    const channel = new api.Channel((message) => seen.push(message))
    page.bridge.runCallback(channel.id, { message: 'b', index: 1 })
    assert.deepEqual(seen, [], 'a later message waits for the one before it')
    page.bridge.runCallback(channel.id, { message: 'a', index: 0 })
    page.bridge.runCallback(channel.id, { message: 'c', index: 2 })
    assert.deepEqual(seen, ['a', 'b', 'c'])

    const result = api.commands.menu.new({ kind: 'Menu', handler: channel })
    const [[, args]] = await answer(() => ({ ok: [5, 'm'] }))
    assert.equal(args.handler, `__CHANNEL__:${channel.id}`)
    assert.deepEqual(await result, [5, 'm'])
    channel.close()
    assert.equal(page.bridge.callbacks[channel.id], undefined)
  })

  test('Menu.new gives in-place items the menu channel and picks reach onPick', async () => {
    const picked = []
    const making = api.menu.Menu.new({ items: [{ id: 'hello', text: 'Hello' }, [3, 'Check']], onPick: (id) => picked.push(id) })
    const [[key, args]] = await answer(() => ({ ok: [9, 'menu-9'] }))
    assert.equal(key, 'plugin:menu|new')
    assert.equal(args.kind, 'Menu')
    assert.equal(args.options.items[0].handler, args.handler)
    assert.deepEqual(args.options.items[1], [3, 'Check'])
    const menu = await making
    assert.deepEqual([menu.rid, menu.id, menu.kind], [9, 'menu-9', 'Menu'])

    page.bridge.runCallback(Number(args.handler.replace('__CHANNEL__:', '')), { message: 'hello', index: 0 })
    assert.deepEqual(picked, ['hello'])

    const setting = menu.setAsWindowMenu()
    assert.deepEqual(await answer(() => ({ ok: null })), [['plugin:menu|set_as_window_menu', { rid: 9 }]])
    await setting
  })
})
