// Generated once from the Dunecore encoding tables by a transcription script; the script checked every member
// count, total and full listing given for the tables and stopped on any difference. Do not edit by hand.
#include "disasm/dunecore/DncCandidateTables.h"

namespace DNCDisasmLib {

const char* const kDncMnemonicNames[kDncMnemonicCount] = {
    "mac", "mpy", "macr", "mpyr", "imac", "impy", "sub", "add",  // 0
    "mpyus", "neg", "sat.l", "abs", "rnd", "rol", "ror", "decge",  // 8
    "lsr", "deceq", "inc", "zxt.l", "sxt.l", "isub", "tsteq", "tstge",  // 16
    "tstgt", "tsteq.l", "macus", "macuu", "mpysu", "mpyuu", "dmacsu", "dmacss",  // 24
    "add2", "sub2", "max2", "maxm", "adc", "sbc", "max", "min",  // 32
    "adr", "sbr", "cmpeq", "cmpeq.l", "cmpgt", "cmphi", "div", "subl",  // 40
    "tfr", "sat.f", "sxt.w", "sxt.b", "zxt.b", "zxt.w", "asr", "lsrr.l",  // 48
    "clb", "lsrr", "asll", "asrr", "not", "lsrw", "aslw", "asrw",  // 56
    "and", "eor", "or", "move.l", "move.w", "cmpeq.w", "cmpgt.w", "moves.f",  // 64
    "move.f", "move.2w", "moves.2f", "move.2f", "moveu.w", "moves.l", "addl1a", "adda",  // 72
    "addl2a", "suba", "cmphia", "cmpgta", "cmpeqa", "sxta.b", "zxta.b", "tfra",  // 80
    "tsteqa.w", "tsteqa.l", "tstgta", "tstgea.l", "deceqa", "decgea", "zxta.w", "sxta.w",  // 88
    "asra", "asl2a", "lsra", "bf", "bfd", "bt", "btd", "bsr",  // 96
    "bsrd", "bra", "brad", "move.b", "moveu.b", "doen", "push", "pushn",  // 104
    "pop", "popn", "1wlrprefix", "jmp", "jmpd", "jsr", "jsrd", "jf",  // 112
    "jfd", "jt", "jtd", "trap", "mark", "debug", "debugev", "rts",  // 120
    "rtsd", "rte", "rted", "wait", "stop", "ei", "di", "illegal",  // 128
    "subnc.w", "impy.w", "addnc.w", "imacus", "impysu", "impyuu", "imaclhuu", "impyhluu",  // 136
    "extract", "extractu", "insert", "2w_prefix", "bmclr.w", "bmset.w", "bmchg.w", "bmclr",  // 144
    "bmset", "bmchg", "bmtstc.w", "bmtsts.w", "bmtstc", "bmtsts", "moveu.l", "dosetup",  // 152
    "break", "cont", "contd", "skipls", "doensh", "asla", "lsll", "macsu",  // 160
    "rtstk", "rtstkd", "bmtset.w", "bmtset", "vsl.4w", "vsl.4f", "vsl.2w", "vsl.2f",  // 168
    "iadd", "inc.f", "max2vit", "tfrt", "tfrf", "movef", "movet", "rteri",  // 176
    "rterid", "move.4b", "1whrprefix", "iaddnc.w", "min2", "asrrs", "aslls", "moveu.4b",  // 184
    "move.4w", "move.4f", "moves.4f", "move.2l", "nop", "if_lpmarkab", "trap1", "trap2",  // 192
    "trap3", "asr2", "avgu4", "brev", "clip", "move2.4b", "moveu2.4b", "sad4",  // 200
    "satu2.b", "fbtb", "rtekri", "rtekrid", "acs2h", "acs2l", "abs2", "add.w",  // 208
    "doalign", "asll2", "asrr2", "bdeintrlv", "bintrlv", "clip2", "cmpeqa.w", "cmpgta.w",  // 216
    "dfetch", "imacsu2", "impysu2", "lsll2", "lsr2", "move2.2b", "move2.8b", "moveu2.2b",  // 224
    "moveu2.8b", "neg2", "pack.2w", "pack.2f", "pfetch", "pop.2l", "popn.2l", "push.2l",  // 232
    "pushn.2l", "rtpe", "sat2.w", "setalign", "sod2aaii", "sod2aaxx", "sod2asii", "sod2asxx",  // 240
    "sod2saii", "sod2saxx", "sod2ssii", "sod2ssxx", "sub.w", "swap", "swapb", "swapb2",  // 248
    "syncio", "syncm", "tfr.w", "unpack.2w", "vtrace", "esg", "2w2dprefix", "lsrr2",  // 256
    "macd", "mover.2l", "move2.4f", "move2.2f", "divp0", "divp1", "divp2", "divp3",  // 264
    "mpycim", "maccim", "mpyd", "mpyre", "mpyim", "macre", "macim", "mpy2",  // 272
    "mac2", "cast.f", "cob", "bintrlv3b", "bdintrlv3b", "brev4", "clip20", "dmpy",  // 280
    "dmac", "mover2.2f", "mover2.2bf", "move2.2bf", "mover.bf", "mover2.4f", "mover2.4bf", "move2.4bf",  // 288
    "mover.2bf", "sumove2.2f", "sdmove2.2f", "mover2.8bf", "move2.8bf", "mover.4bf", "dfl2c0", "dfl2c1",  // 296
    "dfl2c2", "dfl2c3", "dquery", "dflush", "dsync", "dmalloc", "dfetchw", "pfl2c0",  // 304
    "pfl2c1", "pfl2c2", "pfl2c3", "pquery", "mover.4f", "mover.2f", "anda", "ora",  // 312
    "eora", "mover.f", "imacuu", "idmpyu", "idmpys", "mover.l", "neor", "nand",  // 320
    "nor", "pack.4b", "cmpeqd", "cmpned", "cmpgtd", "cmpged", "cmpeqd.w", "cmpned.w",  // 328
    "cmpgtd.w", "cmpged.w", "cmpled.w", "cmpltd.w", "satu20.b", "mpy2r", "mac2r", "mpyx",  // 336
    "macx", "movep.w", "movep.b", "movep.l", "movepu.b", "moverl.4f", "moverh.4f", "mac2aassr",  // 344
    "mac2ssaar", "mac2assar", "mac2saasr", "mac2aassi", "mac2ssaai", "mac2assai", "mac2saasi", "packw.2f",  // 352
};

}  // namespace DNCDisasmLib
