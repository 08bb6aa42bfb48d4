// What `tsc --strict` makes of application code against the package: each mistake the types
// are there to catch must fail to compile with the error that names it, and the same code
// without the mistake must compile, so that the failure is the mistake's and nothing else's.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { describe as suite, test } from 'node:test'
import ts from 'typescript'

import { declarations, describe, typecheck } from './typecheck.mjs'

const head = `import { BuiltInEvent, Channel, Folder, appWindow, commands, events, menu, path, resources } from '@tesvine/page-api'
export {}
`

// [what, the right code, the mistake, the error code tsc must give for the mistake]
const mistakes = [
  ['a misspelt built-in event name given to listen',
    `await events.listen('tesvine://close-requested', () => {}, { target: { kind: 'Window', label: 'main' } })`,
    `await events.listen('tesvine://close-requestd', () => {}, { target: { kind: 'Window', label: 'main' } })`, 2345],
  ['a misspelt built-in event name given to once', `await events.once('tesvine://focus', () => {})`,
    `await events.once('tesvine://focused', () => {})`, 2345],
  ['a misspelt built-in event name given to emitTo', `await events.emitTo('main', 'tesvine://blur')`,
    `await events.emitTo('main', 'tesvine://blurred')`, 2345],
  ['a misspelt built-in event constant', `await events.listen(BuiltInEvent.CloseRequested, () => {})`,
    `await events.listen(BuiltInEvent.CloseRequestd, () => {})`, 2551],
  ['a member the built-in payload does not have',
    `await events.listen(BuiltInEvent.Resize, (e) => e.payload.width)`,
    `await events.listen(BuiltInEvent.Resize, (e) => e.payload.x)`, 2339],
  ['a payload of the wrong type for a built-in event', `await events.emit('tesvine://theme-changed', 'dark')`,
    `await events.emit('tesvine://theme-changed', 'blue')`, 2345],
  ['a Channel<number> given as a menu item handler',
    `await menu.Menu.new({ items: [{ id: 'a', text: 'A', handler: new Channel<string>((id) => id.length) }] })`,
    `await menu.Menu.new({ items: [{ id: 'a', text: 'A', handler: new Channel<number>((n) => n + 1) }] })`, 2322],
  ['a Channel<number> given as the handler of a new menu',
    `await commands.menu.new({ kind: 'Menu', handler: new Channel<string>() })`,
    `await commands.menu.new({ kind: 'Menu', handler: new Channel<number>() })`, 2322],
  ['a channel whose callback takes a number, given as a menu handler',
    `const picks = new Channel((id: string) => id.trim())\nawait menu.Menu.new({ items: [{ text: 'A', handler: picks }] })`,
    `const picks = new Channel((n: number) => n.toFixed())\nawait menu.Menu.new({ items: [{ text: 'A', handler: picks }] })`, 2322],
  ['a folder number the host does not know', `await path.resolveDirectory({ directory: Folder.AppData })`,
    `await path.resolveDirectory({ directory: 24 })`, 2322],
  ['a misspelt folder name', `await path.resolveDirectory({ directory: Folder.Documents })`,
    `await path.resolveDirectory({ directory: Folder.Document })`, 2551],
  ['an event target kind that does not exist', `await events.listen('my-app://saved', () => {}, { target: { kind: 'Window', label: 'main' } })`,
    `await events.listen('my-app://saved', () => {}, { target: { kind: 'Windw', label: 'main' } })`, 2820],
  ['a command that answers nothing read as if it answered null',
    `const done: void = await resources.close({ rid: 1 })\nvoid done`,
    `const done: null = await resources.close({ rid: 1 })\nvoid done`, 2322],
  ['the group of window commands imported by the DOM global\'s name',
    `import { appWindow as w } from '@tesvine/page-api'\nawait w.innerSize()`,
    `import { window as w } from '@tesvine/page-api'\nawait w.innerSize()`, 2305],
  ['an argument the command does not read', `await appWindow.innerSize({ label: 'main' })`,
    `await appWindow.innerSize({ lable: 'main' })`, 2561]
]

suite('mistakes that must not compile', () => {
  // The right versions compile together, each as a module of its own, in one program.
  const rightVersions = () => typecheck(Object.fromEntries(mistakes.map(([, right], i) => [`right${i}.ts`, head + right])))
  let right = null
  for (const [i, [what, , mistake, code]] of mistakes.entries()) {
    test(what, () => {
      right ??= rightVersions()
      const good = right.filter((d) => d.file === `right${i}.ts`)
      assert.deepEqual(good, [], `the right code must compile:\n${describe(good)}`)
      const bad = typecheck({ 'mistake.ts': head + mistake })
      assert.ok(bad.length > 0, 'the mistake compiled')
      assert.deepEqual([...new Set(bad.map((d) => d.code))], [code], describe(bad))
    })
  }
})

suite('what the declarations promise', () => {
  const source = (file) => ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.ES2022, true)
  const files = () => {
    const dir = path.dirname(declarations)
    return ['index', 'generated', 'events', 'channel', 'menu', 'errors', 'invoke'].map((n) => path.join(dir, `${n}.d.ts`))
  }

  test('no `any` anywhere in the declarations', () => {
    const found = []
    for (const file of files()) {
      const sf = source(file)
      const visit = (node) => {
        if (node.kind === ts.SyntaxKind.AnyKeyword) {
          found.push(`${path.basename(file)}:${sf.getLineAndCharacterOfPosition(node.getStart()).line + 1}`)
        }
        ts.forEachChild(node, visit)
      }
      visit(sf)
    }
    assert.deepEqual(found, [])
  })

  // Names of the DOM that an import of the package would hide from the page's own code.
  test('no export takes the name of a global of the page', () => {
    const program = ts.createProgram([declarations], { strict: true, noEmit: true, lib: ['lib.es2022.d.ts', 'lib.dom.d.ts'], types: [] })
    const checker = program.getTypeChecker()
    const moduleSymbol = checker.getSymbolAtLocation(program.getSourceFile(declarations))
    const exported = checker.getExportsOfModule(moduleSymbol).map((s) => s.name)
    assert.ok(exported.includes('appWindow') && exported.includes('Channel'), exported.join(' '))
    const globals = new Set()
    for (const file of program.getSourceFiles().filter((f) => program.isSourceFileDefaultLibrary(f))) {
      for (const statement of file.statements) {
        if (statement.name) globals.add(statement.name.text)
        for (const d of statement.declarationList?.declarations ?? []) globals.add(d.name.text)
      }
    }
    assert.ok(globals.has('window') && globals.has('EventTarget') && globals.has('event'))
    assert.deepEqual(exported.filter((name) => globals.has(name)), [])
  })

  test('every command function says what it answers and when it rejects', () => {
    const generated = path.join(path.dirname(declarations), 'generated.d.ts')
    const program = ts.createProgram([generated], { strict: true, noEmit: true, types: [] })
    const checker = program.getTypeChecker()
    const moduleSymbol = checker.getSymbolAtLocation(program.getSourceFile(generated))
    const undocumented = []
    let count = 0
    for (const group of checker.getExportsOfModule(moduleSymbol)) {
      const type = checker.getTypeOfSymbol(group)
      if (!(group.flags & ts.SymbolFlags.Variable) || !(type.flags & ts.TypeFlags.Object) || checker.isArrayLikeType(type)) continue
      for (const fn of checker.getPropertiesOfType(type)) {
        if (checker.getTypeOfSymbol(fn).getCallSignatures().length === 0) continue
        count += 1
        const doc = ts.displayPartsToString(fn.getDocumentationComment(checker))
        if (!/^\S/.test(doc) || !/\nRejects /.test(doc) || !/\nHost command: plugin:\w+\|\w+$/.test(doc)) {
          undocumented.push(`${group.name}.${fn.name}: ${JSON.stringify(doc)}`)
        }
      }
    }
    assert.ok(count >= 60, `only ${count} command functions found`)
    assert.deepEqual(undocumented, [])
  })
})
