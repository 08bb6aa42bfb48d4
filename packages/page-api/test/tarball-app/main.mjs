// Outside the shell the installed module loads, and its calls reject as documented.
import { Folder, NoBridgeError, app, inShell } from '@tesvine/page-api'

const error = await app.name().then(() => 'resolved', (e) => (e instanceof NoBridgeError ? e.name : String(e)))
console.log(JSON.stringify({ inShell: inShell(), error, folder: typeof Folder.AppData }))
