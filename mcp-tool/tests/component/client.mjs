// The official MCP client drives zentrope-mcp over stdio: initialize, the tool list (checked
// by the SDK's own schemas), capture_window by application name, then read_text without a path
// and with paths relative to the agent's folder (one image with a QR code);
// a window title posing as list entries, wrong argument types, two agents calling at once, a
// capture_area cancelled through the SDK, and a batch.
// With "access-off" as the only argument after the helper, it checks the answer of an
// application whose agent access is switched off.
import { execFileSync, spawn } from 'node:child_process';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [helper, appName, sentence, agentFolder] = process.argv.slice(2);

function check(condition, message) {
  if (!condition) {
    console.error(`FAILED: ${message}`);
    process.exit(1);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Mapped windows of the application that cover the whole screen: the selection overlay.
function overlayCount() {
  const size = (args) => {
    const info = execFileSync('xwininfo', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return `${info.match(/Width: (\d+)/)[1]}x${info.match(/Height: (\d+)/)[1]}`;
  };
  let ids = [];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'zentrope'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).split('\n').filter(Boolean);
  } catch {
    return 0; // xdotool fails when nothing matches
  }
  const screen = size(['-root']);
  return ids.filter((id) => {
    try {
      return size(['-id', id]) === screen;
    } catch {
      return false; // gone since the search
    }
  }).length;
}

async function waitFor(condition, ms, message) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) if (condition()) return;
  check(condition(), message);
}

// Started in the agent's folder, as an agent starts its MCP servers.
const transport = new StdioClientTransport({ command: helper, args: [], env: process.env, cwd: agentFolder, stderr: 'inherit' });
const client = new Client({ name: 'zentrope-component-test', version: '1.0.0' });
await client.connect(transport);

if (appName === 'access-off') {
  const started = Date.now();
  const off = await client.callTool({ name: 'list_windows', arguments: {} });
  check(Date.now() - started < 3000, `access off took ${Date.now() - started} ms`);
  check(off.isError && off.content[0].text === 'AI agents are switched off in Zentrope Preferences > Advanced.',
        `access off: ${JSON.stringify(off.content)}`);
  await client.close();
  console.log('component test (access off) passed');
  process.exit(0);
}
const server = client.getServerVersion();
check(server?.name === 'zentrope', `server name ${JSON.stringify(server)}`);
check(typeof client.getInstructions() === 'string', 'instructions');

const { tools } = await client.listTools();
check(tools.length === 10, `ten tools, got ${tools.length}`);
check(tools[3].name === 'capture_area' && tools[3].annotations?.readOnlyHint === false, 'capture_area is not read-only');
// Model APIs refuse, and some clients drop, tools whose schema combines alternatives at the top.
for (const tool of tools) {
  const extra = Object.keys(tool.inputSchema).filter((key) => !['type', 'properties', 'required'].includes(key));
  check(extra.length === 0, `${tool.name} schema has ${extra.join(', ')}`);
}

const capture = await client.callTool({ name: 'capture_window', arguments: { app: appName } });
check(!capture.isError, `capture_window: ${JSON.stringify(capture.content)}`);
check(capture.content[0].type === 'text' && capture.content[0].text.startsWith('Captured '), 'capture summary');
check(capture.content[1]?.type === 'image' && capture.content[1].mimeType === 'image/png', 'capture image');

const read = await client.callTool({ name: 'read_text', arguments: {} });
check(!read.isError, `read_text: ${JSON.stringify(read.content)}`);
const text = read.content[0].text.replace(/\s+/g, ' ');
check(text.includes(sentence), `read_text gave ${JSON.stringify(text)}`);

// Relative paths are the agent's folder's, not the application's; QR codes are read with the text.
const oneLine = (result) => result.content[0].text.replace(/\s+/g, ' ');
const notes = await client.callTool({ name: 'read_text', arguments: { path: 'notes.png' } });
check(!notes.isError && oneLine(notes).includes('Minutes kept in the agent folder'), `read_text notes.png: ${JSON.stringify(notes.content)}`);
const invoice = await client.callTool({ name: 'read_text', arguments: { path: 'invoice.png' } });
check(!invoice.isError && oneLine(invoice).includes('Scan to pay invoice 7731'), `read_text invoice.png: ${JSON.stringify(invoice.content)}`);
check(invoice.content[0].text.split('\n').includes('QR code: https://pay.example/invoice/7731'),
      `the invoice's QR code: ${JSON.stringify(invoice.content)}`);
const found = await client.callTool({ name: 'find_text', arguments: { query: 'Minutes', path: './notes.png' } });
check(!found.isError && found.content[0].text.startsWith('Found \u201cMinutes\u201d 1 time'), `find_text: ${JSON.stringify(found.content)}`);

const missing = await client.callTool({ name: 'capture_window', arguments: { window_id: 4294967295 } });
check(missing.isError && missing.content[0].text.startsWith('No on-screen window matches window_id 4294967295.'), 'no match');

// Wrong argument types are refused, not read as "the latest capture".
let refused;
try {
  await client.callTool({ name: 'read_text', arguments: { path: ['/tmp/a.png'] } });
} catch (error) {
  refused = error;
}
check(refused?.code === -32602, `read_text with an array path: ${refused}`);
for (const [name, args] of [['read_text', { path: 5 }], ['read_text', { path: '' }], ['compare', { before: '', after: '' }], ['read_code', '/tmp/a.png']]) {
  let error;
  try {
    await client.callTool({ name, arguments: args });
  } catch (caught) {
    error = caught;
  }
  check(error?.code === -32602, `${name} with ${JSON.stringify(args)}: ${error}`);
}

// A window titled with a line break and a made-up entry stays one line of the listing.
const listing = (await client.callTool({ name: 'list_windows', arguments: {} })).content[0].text;
const lines = listing.split('\n');
check(!lines.some((line) => line.startsWith('window_id: 4242')), `a forged entry:\n${listing}`);
const forged = lines.filter((line) => line.includes('ForgedTitle'));
check(forged.length === 1 && forged[0].includes('Notes\\nwindow_id: 4242'), `the forged title's line:\n${listing}`);

// Two agents at once: every call is answered, the captures one after another; and twenty
// listings at once on one connection.
const second = new Client({ name: 'zentrope-component-test-2', version: '1.0.0' });
await second.connect(new StdioClientTransport({ command: helper, args: [], env: process.env, stderr: 'inherit' }));
const answered = (promise) => promise.then((result) => result, (error) => ({ isError: true, content: [{ text: `${error}` }] }));
const slow = { timeout: 120000 };
const together = [];
for (const agent of [client, second]) {
  for (let round = 0; round < 4; ++round) {
    together.push(answered(agent.callTool({ name: 'list_windows', arguments: {} }, undefined, slow)));
    together.push(answered(agent.callTool({ name: 'capture_window', arguments: { app: appName } }, undefined, slow)));
    together.push(answered(agent.callTool({ name: 'capture_display', arguments: {} }, undefined, slow)));
  }
}
for (const [index, result] of (await Promise.all(together)).entries())
  check(!result.isError, `parallel call ${index}: ${JSON.stringify(result.content[0])}`);
const listings = await Promise.all(Array.from({ length: 20 }, () => answered(second.callTool({ name: 'list_windows', arguments: {} }, undefined, slow))));
// Every call is answered: with the listing, or, past the session's sixteen calls at once, with
// its refusal; at least sixteen are listings.
for (const [index, result] of listings.entries())
  check(result.isError ? result.content[0].text.includes('already running 16 tool calls')
                       : result.content[0].text.includes(appName),
        `listing ${index} of 20: ${JSON.stringify(result.content[0])}`);
check(listings.filter((result) => !result.isError).length >= 16, 'fewer than sixteen of twenty parallel listings answered');
await second.close();

// A batch is an invalid request, answered at once with id null. The SDK's transport drops
// messages with a null id before anyone sees them, so the answer is read from a helper of its
// own; the SDK's connection only has to survive the batch.
const raw = spawn(helper, [], { env: process.env, stdio: ['pipe', 'pipe', 'inherit'] });
const firstLine = new Promise((resolve) => {
  let text = '';
  raw.stdout.on('data', (chunk) => {
    text += chunk;
    if (text.includes('\n')) resolve(text.slice(0, text.indexOf('\n')));
  });
});
raw.stdin.write(JSON.stringify([{ jsonrpc: '2.0', id: 901, method: 'ping' }]) + '\n');
const batch = JSON.parse(await Promise.race([firstLine, sleep(5000).then(() => 'null')]));
raw.kill();
check(batch?.id === null && batch.error?.code === -32600, `batch answered ${JSON.stringify(batch)}`);
await transport.send([{ jsonrpc: '2.0', id: 902, method: 'ping' }]);
await client.ping();

// capture_area waits for the person; the agent cancels it and the overlay goes with it.
check(overlayCount() === 0, 'an overlay before capture_area');
for (let round = 1; round <= 2; ++round) {
  const controller = new AbortController();
  const area = client.callTool({ name: 'capture_area', arguments: {} }, undefined, { signal: controller.signal, timeout: 600000 });
  let settled = false;
  area.then(() => { settled = true; }, () => { settled = true; });
  await waitFor(() => overlayCount() === 1 || settled, 10000, `round ${round}: no overlay appeared`);
  check(!settled, `round ${round}: capture_area answered at once (busy?)`);
  controller.abort('the agent changed its mind');
  await area.catch(() => {});
  await waitFor(() => overlayCount() === 0, 5000, `round ${round}: the overlay stayed after the cancellation`);
}
const started = Date.now();
const listed = await client.callTool({ name: 'list_windows', arguments: {} });
check(!listed.isError && Date.now() - started < 5000, `list_windows after the cancellations: ${JSON.stringify(listed.content)}`);

await client.close();
console.log('component test passed');
