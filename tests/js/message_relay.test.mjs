import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage } from './fake_window.mjs'

const key = 'k3y-0f-the+process!?'

describe('the relay to the bridge world', () => {
  // What the page hands to window.ipc.postMessage, and what the host then receives.
  const cases = [
    ['a message without a key gets the key',
      '{"cmd":"a","callback":1,"error":2,"payload":[1,{"b":"}"}]}',
      { __TESVINE_INVOKE_KEY__: key, cmd: 'a', callback: 1, error: 2, payload: [1, { b: '}' }] }],
    ['white space around an empty object', ' \n{ \t}\r ', { __TESVINE_INVOKE_KEY__: key }],
    ['a key of its own is left for the host to judge',
      '{"cmd":"a","__TESVINE_INVOKE_KEY__":"guessed"}', 'unchanged'],
    ['an escaped key of its own too', '{"\\u005f_TESVINE_INVOKE_KEY__":"guessed"}', 'unchanged'],
    // Spliced into the open string, the key could come back quoted in a parser message.
    ['a string left open is dropped', '{"cmd":"a","payload":"', null],
    ['a text that is not JSON is dropped', '{cmd: 1}', null],
    ['an array is dropped', '[{"cmd":"a"}]', null],
    ['a JSON string is dropped', '"{}"', null],
    ['null is dropped', 'null', null],
    ['an object that is not text becomes "[object Object]" and is dropped', {}, null]
  ]
  for (const [name, text, expected] of cases) {
    test(name, () => {
      const page = createPage({ invokeKey: key })
      page.window.text = text
      page.run('window.ipc.postMessage(text)')
      if (expected === null) {
        assert.deepEqual(page.posted, [])
      } else {
        // With the document's origin as the bridge world reads it.
        assert.equal(page.posted.length, 1)
        assert.deepEqual(page.postedOrigins, ['http://127.0.0.1:8000'])
        if (expected === 'unchanged') assert.equal(page.posted[0], text)
        else assert.deepEqual(JSON.parse(page.posted[0]), expected)
      }
      assert.deepEqual(page.listenerErrors, [])
    })
  }

  test('only a text crosses: an event the page builds with an object detail is dropped', () => {
    const page = createPage()
    page.run(`document.dispatchEvent(new CustomEvent('tesvine-ipc-relay',
      { detail: { cmd: 'a', callback: 1, error: 2, payload: null } }))`)
    page.run(`document.dispatchEvent(new CustomEvent('tesvine-ipc-relay',
      { detail: '{"cmd":"b","callback":1,"error":2,"payload":null}' }))`)
    assert.deepEqual(page.posted.map((text) => JSON.parse(text).cmd), ['b'])
  })

  test('running the bridge world script again, as document.open() does, relays once', () => {
    const page = createPage()
    page.isolated.run(page.isolatedScript)
    page.run(`window.ipc.postMessage('{"cmd":"a"}')`)
    assert.equal(page.posted.length, 1)
  })

  test('the primitive cannot be swapped by the page', () => {
    const page = createPage()
    assert.ok(page.window.Object.isFrozen(page.window.ipc))
    assert.throws(() => page.run("'use strict'; window.ipc = { postMessage () {} }"), { name: 'TypeError' })
  })
})
