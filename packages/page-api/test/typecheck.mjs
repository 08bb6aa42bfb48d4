// Type-checks TypeScript (or JavaScript) texts the way an application that imports the
// package would, with `tsc --strict`, against the package's compiled declarations.
import path from 'node:path'
import ts from 'typescript'

const dist = process.env.PAGE_API_DIST ?? new URL('../dist/', import.meta.url).pathname

/** Where the package's compiled declarations are (PAGE_API_DIST, as ./check sets it). */
export const declarations = path.join(dist, 'index.d.ts')

const options = {
  strict: true,
  noEmit: true,
  target: ts.ScriptTarget.ES2022,
  module: ts.ModuleKind.ES2022,
  moduleResolution: ts.ModuleResolutionKind.Bundler,
  lib: ['lib.es2022.d.ts', 'lib.dom.d.ts'],
  allowJs: true,
  checkJs: true,
  types: [],
  // An application imports the package by its name, as the docs do.
  paths: { '@tesvine/page-api': [declarations] }
}

/**
 * The diagnostics of `files` ({ name: text }, names ending in .ts or .js), compiled
 * together: [{ file, line, code, message }], lines counted from 1.
 */
export function typecheck(files) {
  const root = '/snippets/'
  const virtual = new Map(Object.entries(files).map(([name, text]) => [root + name, text]))
  const host = ts.createCompilerHost(options)
  const getSourceFile = host.getSourceFile.bind(host)
  host.getSourceFile = (name, version, ...rest) =>
    virtual.has(name) ? ts.createSourceFile(name, virtual.get(name), version, true) : getSourceFile(name, version, ...rest)
  const fileExists = host.fileExists.bind(host)
  host.fileExists = (name) => virtual.has(name) || fileExists(name)
  const readFile = host.readFile.bind(host)
  host.readFile = (name) => virtual.get(name) ?? readFile(name)
  const program = ts.createProgram([...virtual.keys()], options, host)
  return ts.getPreEmitDiagnostics(program).map((d) => ({
    file: d.file ? d.file.fileName.replace(root, '') : null,
    line: d.file && d.start !== undefined ? d.file.getLineAndCharacterOfPosition(d.start).line + 1 : 0,
    code: d.code,
    message: ts.flattenDiagnosticMessageText(d.messageText, '\n')
  }))
}

/** The diagnostics as lines for an assertion message. */
export const describe = (diagnostics) =>
  diagnostics.map((d) => `${d.file}:${d.line}: TS${d.code} ${d.message}`).join('\n')
