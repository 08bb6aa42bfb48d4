// The demo's use of the typed page API (packages/page-api, compiled into ./page-api/):
// a button that asks the host who it is and how large the window is.
import { app, inShell, TesvineError, window as hostWindow } from './page-api/index.js'

const button = document.getElementById('ask-host')
const answer = document.getElementById('host-answer')

async function ask() {
  answer.className = 'status pending'
  answer.textContent = 'Asking…'
  try {
    const [name, version, size] = await Promise.all([app.name(), app.version(), hostWindow.innerSize()])
    answer.textContent = `${name} ${version}, window ${size.width}×${size.height}`
    answer.className = 'status ok'
  } catch (error) {
    answer.textContent = error instanceof TesvineError ? `${error.name}: ${error.message}` : String(error)
    answer.className = 'status outside'
  }
}

button.addEventListener('click', () => void ask())
// Enabled only now that it has a listener: a click before would be lost.
button.disabled = false
if (!inShell()) answer.textContent = 'Not inside the Tesvine shell: there is no host to ask.'
