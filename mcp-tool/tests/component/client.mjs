// The official MCP client drives zentrope-mcp over stdio: initialize, the tool list (checked
// by the SDK's own schemas), capture_window by application name, then read_text without a path.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [helper, appName, sentence] = process.argv.slice(2);

function check(condition, message) {
  if (!condition) {
    console.error(`FAILED: ${message}`);
    process.exit(1);
  }
}

const transport = new StdioClientTransport({ command: helper, args: [], env: process.env, stderr: 'inherit' });
const client = new Client({ name: 'zentrope-component-test', version: '1.0.0' });
await client.connect(transport);
const server = client.getServerVersion();
check(server?.name === 'zentrope', `server name ${JSON.stringify(server)}`);
check(typeof client.getInstructions() === 'string', 'instructions');

const { tools } = await client.listTools();
check(tools.length === 10, `ten tools, got ${tools.length}`);
check(tools[3].name === 'capture_area' && tools[3].annotations?.readOnlyHint === false, 'capture_area is not read-only');

const capture = await client.callTool({ name: 'capture_window', arguments: { app: appName } });
check(!capture.isError, `capture_window: ${JSON.stringify(capture.content)}`);
check(capture.content[0].type === 'text' && capture.content[0].text.startsWith('Captured '), 'capture summary');
check(capture.content[1]?.type === 'image' && capture.content[1].mimeType === 'image/png', 'capture image');

const read = await client.callTool({ name: 'read_text', arguments: {} });
check(!read.isError, `read_text: ${JSON.stringify(read.content)}`);
const text = read.content[0].text.replace(/\s+/g, ' ');
check(text.includes(sentence), `read_text gave ${JSON.stringify(text)}`);

const missing = await client.callTool({ name: 'capture_window', arguments: { window_id: 4294967295 } });
check(missing.isError && missing.content[0].text.startsWith('No on-screen window matches window_id 4294967295.'), 'no match');

await client.close();
console.log('component test passed');
