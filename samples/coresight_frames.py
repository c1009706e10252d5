"""CoreSight formatter frames for the sample scripts."""


def frames(sources):
    """Interleaves (atb_id, bytes) sources into 16-byte formatter frames, one source per frame in turn: an ID
    change in byte 0, up to 14 payload bytes, and after a shorter payload a change to the null source (ID 0)."""
    out = bytearray()
    offsets = [0] * len(sources)
    while any(offsets[i] < len(data) for i, (_, data) in enumerate(sources)):
        for i, (atb_id, data) in enumerate(sources):
            take = min(14, len(data) - offsets[i])
            if take <= 0:
                continue
            if take < 14 and take % 2 == 0:
                take -= 1  # the change to the null source must sit in an even byte
            chunk = data[offsets[i]:offsets[i] + take]
            offsets[i] += take
            frame = bytearray(16)
            frame[0] = (atb_id << 1) | 1
            aux = 0
            for k, byte in enumerate(chunk, start=1):
                if k % 2:
                    frame[k] = byte
                else:
                    frame[k] = byte & 0xFE
                    aux |= (byte & 1) << (k // 2)
            if take < 14:
                frame[take + 1] = 0x01
            frame[15] = aux
            out += frame
    return bytes(out)
