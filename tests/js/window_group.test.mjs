import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, element } from './fake_window.mjs'

const region = { 'data-tesvine-drag-region': '' }
const commandOf = (request) => decodeURIComponent(request.url.replace('ipc://localhost/', ''))

describe('drag regions', () => {
  test('a press starts dragging, a double press toggles maximize', () => {
    const page = createPage()
    const later = []
    page.addDocumentListener('mousedown', () => later.push('later'))

    const single = page.dispatch('mousedown', { button: 0, detail: 1, target: element(region) })
    const double = page.dispatch('mousedown', { button: 0, detail: 2, target: element({ 'data-tesvine-drag-region': 'true' }) })

    assert.deepEqual(page.requests.map(commandOf),
      ['plugin:window|start_dragging', 'plugin:window|internal_toggle_maximize'])
    assert.ok(page.requests.every((r) => r.init.body === '{}'))
    for (const event of [single, double]) {
      assert.equal(event.defaultPrevented, true)
      assert.equal(event.stopped, true)
    }
    assert.deepEqual(later, [], 'later document listeners do not see a handled press')
  })

  const ignored = [
    ['an attribute set to "false"', { button: 0, detail: 2, target: element({ 'data-tesvine-drag-region': 'false' }) }],
    ['an element without the attribute', { button: 0, detail: 2, target: element({ class: 'child' }) }],
    ['the secondary button', { button: 2, detail: 1, target: element(region) }],
    ['a triple press', { button: 0, detail: 3, target: element(region) }],
    ['a target that is not an element', { button: 0, detail: 1, target: {} }]
  ]
  for (const [name, fields] of ignored) {
    test(`ignores ${name}`, () => {
      const page = createPage()
      const event = page.dispatch('mousedown', fields)
      assert.equal(page.requests.length, 0)
      assert.equal(event.defaultPrevented, false)
      assert.equal(event.stopped, false)
    })
  }

  test('where the toggle follows the release, the second press does not toggle', () => {
    const page = createPage({ osName: 'macos' })
    page.dispatch('mousedown', { button: 0, detail: 2, target: element(region) })
    assert.equal(page.requests.length, 0)
    page.dispatch('mouseup', { button: 0, detail: 2, target: element(region) })
    assert.deepEqual(page.requests.map(commandOf), ['plugin:window|internal_toggle_maximize'])
  })
})
