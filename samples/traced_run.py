"""The run of a sample program under qemu-user, and the files that a trace encoder of the samples writes of it."""
from coresight_frames import frames


def executed_pcs(log_text):
    """The executed PCs of qemu-user's "-singlestep -d nochain,exec" log: the second value in the brackets of each
    "Trace" line."""
    pcs = []
    for line in log_text.splitlines():
        if not line.startswith('Trace '):
            continue
        inside = line[line.index('[') + 1:line.index(']')]
        pcs.append(int(inside.split('/')[1], 16))
    return pcs


def encode_run(arguments, instructions, encode, atb_id):
    """arguments: <qemu exec log> <objdump text> <raw stream out> <framed trace out> <executed out> <branches out>.
    instructions(objdump text) gives the code that encode(pcs, code) takes; encode returns the stream, the traced
    PCs and the taken branches as (source, target, text...) tuples. Writes the stream, the stream in formatter
    frames on atb_id, the traced PCs one a line and the branches one a line; returns (pcs, traced, taken, stream)."""
    log, objdump, raw_out, framed_out, executed_out, branches_out = arguments
    pcs = executed_pcs(open(log).read())
    stream, traced, taken = encode(pcs, instructions(open(objdump).read()))
    open(raw_out, 'wb').write(stream)
    open(framed_out, 'wb').write(frames([(atb_id, stream)]))
    open(executed_out, 'w').write(''.join(f'0x{pc:x}\n' for pc in traced))
    open(branches_out, 'w').write(''.join(' '.join([f'0x{s:x}', f'0x{t:x}', *rest]) + '\n' for s, t, *rest in taken))
    return pcs, traced, taken, stream
