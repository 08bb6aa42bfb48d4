// Sends one observation back to the test: POST /report/<name> with the value as text.
function report(name, value) {
  const body = typeof value === 'string' ? value : JSON.stringify(value);
  return fetch('/report/' + encodeURIComponent(name), {method: 'POST', body});
}
