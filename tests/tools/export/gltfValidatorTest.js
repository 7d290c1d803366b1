// Khronos' reference validator (npm gltf-validator, pinned in
// package-lock.json) reads the export tool's GLB and glTF files of a few
// states of the viewer: each must give 0 errors and 0 warnings.
//
// Usage: node gltfValidatorTest.js path/to/zorvel-peel-export
// (the packages come from "npm ci" in this folder; scripts/test.sh runs it)
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const validator = require('gltf-validator');

const tool = process.argv[2];
if (!tool) {
    console.error('usage: node gltfValidatorTest.js path/to/zorvel-peel-export');
    process.exit(2);
}

const states = [
    ['start-up', ''],
    ['every turn peeled', 'u*16'],
    ['a stretched fruit, peeled and lowered', 'X*10 y*6 z*4 u*8 m*5'],
    ['a coarse mesh: 3 bands, 24 slices', 'w*11 n'],
    ['a dense mesh: 60 bands, 144 slices', 'W*8 N*4 u*3'],
    ['the flip pattern, tilted and spun', 'b u*2 <Up>*5 a s*3'],
];

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-gltf-validator.'));
    let failures = 0;
    try {
        for (const [name, keys] of states)
            for (const extension of ['glb', 'gltf']) {
                const file = path.join(work, `mesh.${extension}`);
                execFileSync(tool, ['--keys', keys, '--output', file], { stdio: ['ignore', 'ignore', 'pipe'] });
                const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)));
                const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
                const what = `${name} ('${keys}') as .${extension}`;
                if (numErrors !== 0 || numWarnings !== 0) {
                    ++failures;
                    console.error(`[gltfValidatorTest] FAIL: ${what}: ${numErrors} errors, ${numWarnings} warnings`);
                    for (const m of messages.filter((m) => m.severity <= 1).slice(0, 10))
                        console.error(`    ${m.code} at ${m.pointer}: ${m.message}`);
                } else {
                    console.error(`[gltfValidatorTest] ok: ${what}: 0 errors, 0 warnings ` +
                                  `(${numInfos} infos, ${numHints} hints), ` +
                                  `${report.info.totalTriangleCount} triangles in ${report.info.drawCallCount} draw calls`);
                }
                fs.unlinkSync(file);
            }
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
    if (failures)
        process.exit(1);
    console.error('[gltfValidatorTest] all files valid');
}

main().catch((error) => {
    console.error(`[gltfValidatorTest] FAIL: ${error.stack || error}`);
    process.exit(1);
});
