// The way an application outside this repository takes the package: the tarball that
// `npm pack` makes, installed with `npm install <tarball>`, imported by its name from
// TypeScript (tsc --strict) and at run time.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { cpSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { after, test } from 'node:test'

const here = fileURLToPath(new URL('..', import.meta.url))
const dist = process.env.PAGE_API_DIST ?? path.join(here, 'dist')
const tsc = path.join(here, 'node_modules', '.bin', 'tsc')
const scratch = mkdtempSync(path.join(tmpdir(), 'page-api-tarball-'))
after(() => rmSync(scratch, { recursive: true, force: true }))

const run = (command, args, cwd) => execFileSync(command, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })

test('the packed tarball installs offline and serves typed imports and the run-time module', () => {
  // The package as `npm pack` sees it once prepack has compiled dist/.
  const source = path.join(scratch, 'package')
  cpSync(path.join(here, 'package.json'), path.join(source, 'package.json'), { recursive: true })
  cpSync(dist, path.join(source, 'dist'), { recursive: true })
  run('npm', ['pack', '--ignore-scripts', '--pack-destination', scratch], source)
  const [tarball] = readdirSync(scratch).filter((name) => name.endsWith('.tgz'))
  assert.ok(tarball, 'npm pack made no tarball')

  const app = path.join(scratch, 'app')
  cpSync(path.join(here, 'test', 'tarball-app'), app, { recursive: true })
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', path.join(scratch, tarball)], app)
  run(tsc, ['-p', 'tsconfig.json'], app)
  const outside = JSON.parse(run('node', ['main.mjs'], app))
  assert.deepEqual(outside, { inShell: false, error: 'NoBridgeError', folder: 'number' })
})
