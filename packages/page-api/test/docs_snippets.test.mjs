// Every code snippet of docs/ as a reader would paste it: TypeScript and the scripts of HTML
// pages compiled with `tsc --strict` against the package, JavaScript too (as checked
// JavaScript), wire templates with their <placeholders> filled parsed as what they are.
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe as suite, test } from 'node:test'
import ts from 'typescript'

import { describe, typecheck } from './typecheck.mjs'

const docs = fileURLToPath(new URL('../../../docs/', import.meta.url))

// What the snippets leave to the application: its own functions, declared as it would
// write them.
const appHelpers = `declare function layout(width: number, height: number): void
declare function saveDraft(): Promise<boolean>
declare function showNotice(text: string): void
`

/** The fenced blocks of a Markdown text: [{ lang, line, text }], line of the opening fence. */
export function fencedBlocks(markdown) {
  const blocks = []
  const lines = markdown.split('\n')
  for (let i = 0; i < lines.length; i++) {
    const open = /^```(\S*)\s*$/.exec(lines[i])
    if (!open) continue
    const start = i
    const body = []
    for (i += 1; i < lines.length && !/^```\s*$/.test(lines[i]); i++) body.push(lines[i])
    assert.ok(i < lines.length, `the block opened at line ${start + 1} is never closed`)
    blocks.push({ lang: open[1], line: start + 1, text: body.join('\n') })
  }
  return blocks
}

const placeholder = /<[a-z0-9][^<>\n]*>/gi
// Only JavaScript and JSON blocks are templates; in TypeScript <...> is a type argument.
const isTemplate = (block) =>
  block.lang === 'json' || (block.lang === 'js' && block.text.search(placeholder) !== -1)
const asModule = (text) => (/^\s*(import|export)\s/m.test(text) ? text : `${text}\nexport {}\n`)

function compiles(name, text) {
  const diagnostics = typecheck({ [name]: asModule(text), 'app-helpers.d.ts': appHelpers })
  assert.deepEqual(diagnostics, [], describe(diagnostics))
}

// An HTML snippet: its import map must map the package, and its module scripts compile.
function checkPage(text) {
  const scripts = [...text.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)]
  assert.ok(scripts.length > 0, 'an HTML snippet without a script')
  for (const [, attributes, body] of scripts) {
    if (/type="importmap"/.test(attributes)) {
      const map = JSON.parse(body)
      assert.equal(typeof map.imports?.['@tesvine/page-api'], 'string', 'the import map maps the package')
    } else if (/type="module"/.test(attributes)) {
      compiles('page.js', body)
    }
  }
}

// A wire template (what the host evaluates, what the bridge sends) is not code to paste:
// with each <placeholder> filled it must still be well-formed.
function checkTemplate(lang, text) {
  if (lang === 'json') {
    JSON.parse(text.replace(placeholder, '0'))
    return
  }
  const filled = text.replace(placeholder, 'placeholder')
  const file = ts.createSourceFile('template.js', filled, ts.ScriptTarget.ES2022, true, ts.ScriptKind.JS)
  assert.deepEqual(file.parseDiagnostics.map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n')), [])
}

const checked = new Set(['ts', 'js', 'html', 'json'])

for (const doc of readdirSync(docs).filter((name) => name.endsWith('.md')).sort()) {
  suite(`docs/${doc}`, () => {
    for (const block of fencedBlocks(readFileSync(path.join(docs, doc), 'utf8'))) {
      if (!checked.has(block.lang)) continue
      test(`the ${block.lang} snippet at line ${block.line}`, () => {
        if (block.lang === 'html') checkPage(block.text)
        else if (isTemplate(block)) checkTemplate(block.lang, block.text)
        else compiles(`snippet.${block.lang}`, block.text)
      })
    }
  })
}

suite('the snippet reader', () => {
  test('finds each fenced block with its language and line, and checks what it should', () => {
    const blocks = fencedBlocks('text\n```ts\nconst a = 1\n```\n\n```\nshell\n```\n```html\n<p>\n```\n')
    assert.deepEqual(blocks.map((b) => [b.lang, b.line, b.text]), [['ts', 2, 'const a = 1'], ['', 6, 'shell'], ['html', 9, '<p>']])
    assert.throws(() => compiles('a.ts', "import { appWindow } from '@tesvine/page-api'\nconst f = (id) => id\nvoid f; void appWindow"), /TS7006/)
    assert.throws(() => compiles('a.ts', "const main = { kind: 'Window', label: 'main' }\nimport { events } from '@tesvine/page-api'\nawait events.listen('x', () => {}, { target: main })"), /TS2322/)
    assert.throws(() => checkTemplate('js', 'f(<id>, (x) => { x'), /expected/)
    assert.throws(() => checkPage('<script type="importmap">{"imports": {}}</script>'), /maps the package/)
  })
})
