#pragma once
// Allow-lists of the VLE sweeps against GNU objdump 2.40: every slot on which the decoder and objdump differ is
// covered by one entry (mask and value of the slot's first 32 bits, the kind of difference, the reason). Made by
// classifying the sweeps' differences by halfword or extended opcode and reviewing each class; an entry no slot uses
// makes its sweep fail. The classic words that VLE code passes on decode with every feature, while objdump's VLE
// dialect lacks the vector, embedded-cache and external-PID rows and rejects reserved fields the decoder ignores.
#include "PowerSweepAllowLists.h"

// Both sweeps ("R310a", "compact", no register aliases; raw names against -M raw, simplified names against objdump's
// default names): which slots decode, and the names of words both decode in raw form.
const Allowed kVleAllowed[] = {
    {0xFFFF0000, 0x000C0000, kOnlyObjdump, kTablesLack},  // se_rfgi
    {0xFC00003F, 0x7C00001F, kOnlyObjdump, kReservedIgnored},  // isel with its reserved low bit set
    {0xFC0000FF, 0x7C0000DE, kOnlyObjdump, kTablesLack},  // isel whose extended opcode the classic decoder leaves out
    {0xFFFF0000, 0x000F0000, kOnlyOurs, kObjdumpLacks},  // se_dnh
    {0xFC0007FE, 0x7C00000C, kOnlyOurs, kObjdumpLacks},  // lvsl
    {0xFC0007FE, 0x7C00000E, kOnlyOurs, kObjdumpLacks},  // lvebx
    {0xFC0007FE, 0x7C000020, kOnlyObjdump, kReservedIgnored},  // e_mcrf
    {0xFC0007FE, 0x7C000026, kOnlyOurs, kReservedOrInvalid},  // mfcr
    {0xFC0007FE, 0x7C000028, kOnlyObjdump, kBinutilsName},  // lwarx
    {0xFC0007FE, 0x7C000034, kOnlyOurs, kReservedOrInvalid},  // cntlzw
    {0xFC0007FE, 0x7C00003A, kOnlyOurs, kObjdumpLacks},  // ldepx
    {0xFC0007FE, 0x7C00003E, kOnlyOurs, kObjdumpLacks},  // lwepx
    {0xFC0007FE, 0x7C000048, kOnlyObjdump, kTablesLack},  // e_sc
    {0xFC0007FE, 0x7C00004C, kOnlyOurs, kObjdumpLacks},  // lvsr
    {0xFC0007FE, 0x7C00004E, kOnlyOurs, kObjdumpLacks},  // lvehx
    {0xFC0007FE, 0x7C000068, kOnlyOurs, kObjdumpLacks},  // lbarx
    {0xFC0007FE, 0x7C00006C, kOnlyOurs, kReservedOrInvalid},  // dcbst
    {0xFC0007FE, 0x7C00006E, kOnlyOurs, kObjdumpLacks},  // lwzux
    {0xFC0007FE, 0x7C00008E, kOnlyOurs, kObjdumpLacks},  // lvewx
    {0xFC0007FE, 0x7C0000A6, kOnlyOurs, kReservedOrInvalid},  // mfmsr
    {0xFC0007FE, 0x7C0000AC, kOnlyOurs, kReservedOrInvalid},  // dcbf
    {0xFC0007FE, 0x7C0000BE, kOnlyOurs, kObjdumpLacks},  // lbepx
    {0xFC0007FE, 0x7C0000C2, kOnlyOurs, kObjdumpLacks},  // e_dnh
    {0xFC0007FE, 0x7C0000CE, kOnlyOurs, kObjdumpLacks},  // lvx
    {0xFC0007FE, 0x7C0000D0, kOnlyOurs, kReservedOrInvalid},  // neg.
    {0xFC0007FE, 0x7C0000E8, kOnlyOurs, kObjdumpLacks},  // lharx
    {0xFC0007FE, 0x7C0000EE, kOnlyOurs, kObjdumpLacks},  // lbzux
    {0xFC0007FE, 0x7C0000FE, kOnlyOurs, kObjdumpLacks},  // dcbfep
    {0xFC0007FE, 0x7C00010E, kOnlyOurs, kObjdumpLacks},  // stvebx
    {0xFC0007FE, 0x7C00011C, kOnlyObjdump, kTablesLack},  // dcbtstlse
    {0xFC0007FE, 0x7C000120, kOnlyOurs, kReservedOrInvalid},  // mtcrf
    {0xFC0007FE, 0x7C000124, kOnlyOurs, kReservedOrInvalid},  // mtmsr
    {0xFC0007FE, 0x7C00013A, kOnlyOurs, kObjdumpLacks},  // stdepx
    {0xFC0007FE, 0x7C00013E, kOnlyOurs, kObjdumpLacks},  // stwepx
    {0xFC0007FE, 0x7C00014E, kOnlyOurs, kObjdumpLacks},  // stvehx
    {0xFC0007FE, 0x7C00015C, kOnlyObjdump, kTablesLack},  // dcbtlse
    {0xFC0007FE, 0x7C00016E, kOnlyOurs, kObjdumpLacks},  // stwux
    {0xFC0007FE, 0x7C00018E, kOnlyOurs, kObjdumpLacks},  // stvewx
    {0xFC0007FE, 0x7C000190, kOnlyOurs, kReservedOrInvalid},  // subfze.
    {0xFC0007FE, 0x7C000194, kOnlyOurs, kReservedOrInvalid},  // addze
    {0xFC0007FE, 0x7C00019C, kOnlyOurs, kObjdumpLacks},  // msgsnd
    {0xFC0007FE, 0x7C0001BE, kOnlyOurs, kObjdumpLacks},  // stbepx
    {0xFC0007FE, 0x7C0001CE, kOnlyOurs, kObjdumpLacks},  // stvx
    {0xFC0007FE, 0x7C0001D0, kOnlyOurs, kReservedOrInvalid},  // subfme
    {0xFC0007FE, 0x7C0001D4, kOnlyOurs, kReservedOrInvalid},  // addme.
    {0xFC0007FE, 0x7C0001DC, kName, kBinutilsName},  // msgclr / icblce
    {0xFC0007FE, 0x7C0001EE, kOnlyOurs, kObjdumpLacks},  // stbux
    {0xFC0007FE, 0x7C0001FE, kOnlyOurs, kObjdumpLacks},  // dcbtstep
    {0xFC0007FE, 0x7C00020E, kOnlyOurs, kObjdumpLacks},  // lvepxl
    {0xFC0007FE, 0x7C00023E, kOnlyOurs, kObjdumpLacks},  // lhepx
    {0xFC0007FE, 0x7C00024E, kOnlyOurs, kObjdumpLacks},  // lvepx
    {0xFC0007FE, 0x7C000264, kOnlyObjdump, kTablesLack},  // tlbie
    {0xFC0007FE, 0x7C00026C, kOnlyObjdump, kTablesLack},  // eciwx
    {0xFC0007FE, 0x7C00026E, kOnlyOurs, kObjdumpLacks},  // lhzux
    {0xFC0007FE, 0x7C00027E, kOnlyOurs, kObjdumpLacks},  // dcbtep
    {0xFC0007FE, 0x7C0002E4, kOnlyObjdump, kTablesLack},  // tlbia
    {0xFC0007FE, 0x7C0002EE, kOnlyOurs, kObjdumpLacks},  // lhaux
    {0xFC0007FE, 0x7C00031C, kOnlyObjdump, kTablesLack},  // dcblce
    {0xFC0007FE, 0x7C00033E, kOnlyOurs, kObjdumpLacks},  // sthepx
    {0xFC0007FE, 0x7C00036C, kOnlyObjdump, kTablesLack},  // ecowx
    {0xFC0007FE, 0x7C00036E, kOnlyOurs, kObjdumpLacks},  // sthux
    {0xFC0007FE, 0x7C00038C, kOnlyOurs, kObjdumpLacks},  // dccci
    {0xFC0007FE, 0x7C0003AC, kOnlyOurs, kReservedOrInvalid},  // dcbi
    {0xFC0007FE, 0x7C0003CC, kName, kBinutilsName},  // dcread / icbtls
    {0xFC0007FE, 0x7C0003DC, kOnlyObjdump, kTablesLack},  // icbtlse
    {0xFC0007FE, 0x7C000400, kOnlyOurs, kReservedOrInvalid},  // mcrxr
    {0xFC0007FE, 0x7C00040C, kOnlyObjdump, kTablesLack},  // bblels
    {0xFC0007FE, 0x7C00042A, kOnlyOurs, kObjdumpLacks},  // lswx
    {0xFC0007FE, 0x7C00044C, kOnlyObjdump, kTablesLack},  // bbelr
    {0xFC0007FE, 0x7C00046C, kOnlyOurs, kReservedOrInvalid},  // tlbsync
    {0xFC0007FE, 0x7C0004AA, kOnlyOurs, kObjdumpLacks},  // lswi
    {0xFC0007FE, 0x7C0004BE, kOnlyOurs, kObjdumpLacks},  // lfdepx
    {0xFC0007FE, 0x7C0004D0, kOnlyOurs, kReservedOrInvalid},  // nego
    {0xFC0007FE, 0x7C00056C, kOnlyOurs, kObjdumpLacks},  // stbcx.
    {0xFC0007FE, 0x7C000590, kOnlyOurs, kReservedOrInvalid},  // subfzeo
    {0xFC0007FE, 0x7C000594, kOnlyOurs, kReservedOrInvalid},  // addzeo
    {0xFC0007FE, 0x7C0005AC, kOnlyOurs, kObjdumpLacks},  // sthcx.
    {0xFC0007FE, 0x7C0005BE, kOnlyOurs, kObjdumpLacks},  // stfdepx
    {0xFC0007FE, 0x7C0005D0, kOnlyOurs, kReservedOrInvalid},  // subfmeo
    {0xFC0007FE, 0x7C0005D4, kOnlyOurs, kReservedOrInvalid},  // addmeo.
    {0xFC0007FE, 0x7C0005EC, kOnlyOurs, kReservedOrInvalid},  // dcbal
    {0xFC0007FE, 0x7C00060E, kOnlyOurs, kObjdumpLacks},  // stvepxl
    {0xFC0007FE, 0x7C000624, kOnlyOurs, kReservedOrInvalid},  // tlbivax
    {0xFC0007FE, 0x7C00063E, kOnlyObjdump, kTablesLack},  // evlddepx
    {0xFC0007FE, 0x7C00064E, kOnlyOurs, kObjdumpLacks},  // stvepx
    {0xFC0007FE, 0x7C000724, kOnlyObjdump, kBinutilsName},  // tlbsx.
    {0xFC0007FE, 0x7C000734, kOnlyOurs, kReservedOrInvalid},  // extsh
    {0xFC0007FE, 0x7C00073E, kOnlyObjdump, kTablesLack},  // evstddepx
    {0xFC0007FE, 0x7C000774, kOnlyOurs, kReservedOrInvalid},  // extsb.
    {0xFC0007FE, 0x7C00078C, kOnlyOurs, kObjdumpLacks},  // iccci
    {0xFC0007FE, 0x7C0007A4, kOnlyObjdump, kReservedIgnored},  // tlbwe
    {0xFC0007FE, 0x7C0007AC, kOnlyOurs, kReservedOrInvalid},  // icbi
    {0xFC0007FE, 0x7C0007BE, kOnlyOurs, kObjdumpLacks},  // icbiep
    {0xFC0007FE, 0x7C0007CC, kOnlyOurs, kObjdumpLacks},  // icread
    {0xFC0007FE, 0x7C0007E4, kOnlyObjdump, kTablesLack},  // tlbli
    {0xFC0007FE, 0x7C0007EC, kOnlyOurs, kReservedOrInvalid},  // dcbzl
    {0xFC0007FE, 0x7C0007FE, kOnlyOurs, kObjdumpLacks},  // dcbzep
    // Primary 4 (signal-processing code in VLE images).
    {0xFC00F7C1, 0x10000341, kOnlyOurs, kReservedOrInvalid},  // update loads and stores with offset 0
    {0xFC0007FF, 0x10000258, kOnlyOurs, kReservedOrInvalid},  // evxtrd with offset 0
    {0xFC0007FF, 0x10000262, kOnlyOurs, kReservedOrInvalid},  // evsrbiu: shift beyond the element
    {0xFC0007FF, 0x10000263, kOnlyOurs, kReservedOrInvalid},  // evsrbis: shift beyond the element
    {0xFC0007FF, 0x10000266, kOnlyOurs, kReservedOrInvalid},  // evslbi: shift beyond the element
    {0xFC0007FF, 0x10000267, kOnlyOurs, kReservedOrInvalid},  // evrlbi: shift beyond the element
    {0xFC0007FF, 0x1000026A, kOnlyOurs, kReservedOrInvalid},  // evsrhiu: shift beyond the element
    {0xFC0007FF, 0x1000026B, kOnlyOurs, kReservedOrInvalid},  // evsrhis: shift beyond the element
    {0xFC0007FF, 0x1000026E, kOnlyOurs, kReservedOrInvalid},  // evslhi: shift beyond the element
    {0xFC0007FF, 0x1000026F, kOnlyOurs, kReservedOrInvalid},  // evrlhi: shift beyond the element
    {0xFC0007FF, 0x10000208, kOnlyObjdump, kReservedIgnored},  // evabs
    {0xFC0007FF, 0x10000209, kOnlyObjdump, kReservedIgnored},  // evneg
    {0xFC0007FF, 0x1000020A, kOnlyObjdump, kReservedIgnored},  // evextsb
    {0xFC0007FF, 0x1000020B, kOnlyObjdump, kReservedIgnored},  // evextsh
    {0xFC0007FF, 0x1000020C, kOnlyObjdump, kReservedIgnored},  // evrndw
    {0xFC0007FF, 0x1000020D, kOnlyObjdump, kReservedIgnored},  // evcntlzw
    {0xFC0007FF, 0x1000020E, kOnlyObjdump, kReservedIgnored},  // evcntlsw
    {0xFC0007FF, 0x10000229, kOnlyObjdump, kReservedIgnored},  // evsplati
    {0xFC0007FF, 0x1000022B, kOnlyObjdump, kReservedIgnored},  // evsplatfi
    {0xFC0007FF, 0x10000230, kOnlyObjdump, kReservedIgnored},  // evcmpgtu
    {0xFC0007FF, 0x10000231, kOnlyObjdump, kReservedIgnored},  // evcmpgts
    {0xFC0007FF, 0x10000295, kOnlyObjdump, kReservedIgnored},  // evfsctsi
    {0xFC0007FF, 0x100002D5, kOnlyObjdump, kReservedIgnored},  // efsctsi
    {0xFC0007FF, 0x100002F5, kOnlyObjdump, kReservedIgnored},  // efdctsi
    {0xFC0007FF, 0x100004C0, kOnlyObjdump, kReservedIgnored},  // evaddusiaaw
    {0xFC0007FF, 0x100004C1, kOnlyObjdump, kReservedIgnored},  // evaddssiaaw
    {0xFC0007FF, 0x100004C2, kOnlyObjdump, kReservedIgnored},  // evsubfusiaaw
    {0xFC0007FF, 0x100004C3, kOnlyObjdump, kReservedIgnored},  // evsubfssiaaw
    {0xFC0007FF, 0x100004C4, kOnlyObjdump, kReservedIgnored},  // evmra, evmar
    {0xFC0007FF, 0x100004C8, kOnlyObjdump, kReservedIgnored},  // evaddumiaaw
    {0xFC0007FF, 0x100004C9, kOnlyObjdump, kReservedIgnored},  // evaddsmiaaw
    {0xFC0007FF, 0x100004CA, kOnlyObjdump, kReservedIgnored},  // evsubfumiaaw
    {0xFC0007FF, 0x100004CB, kOnlyObjdump, kReservedIgnored},  // evsubfsmiaaw
    {0xFC0007FF, 0x100002EF, kOnlyObjdump, kTablesLack},  // efdcfs: the classic signal-processing table lacks it
    {0xFC0007FF, 0x100002CF, kOnlyObjdump, kTablesLack},  // efscfd: the classic signal-processing table lacks it
    {0xFC0007FF, 0x10000292, kOnlyObjdump, kTablesLack},  // evfscfuf: the classic signal-processing table lacks it
    {0xFC0007FF, 0x1000058F, kOnlyObjdump, kTablesLack},  // evmhosmfanw: the classic signal-processing table lacks it
    {0xFC0007FF, 0x1000044B, kOnlyObjdump, kTablesLack},  // evmwlsmf: the classic signal-processing table lacks it
    {0xFC0007FF, 0x1000046B, kOnlyObjdump, kTablesLack},  // evmwlsmfa: the classic signal-processing table lacks it
    {0xFC0007FF, 0x10000443, kOnlyObjdump, kTablesLack},  // evmwlssf: the classic signal-processing table lacks it
    {0xFC0007FF, 0x10000463, kOnlyObjdump, kTablesLack},  // evmwlssfa: the classic signal-processing table lacks it
    {0xFC0007FF, 0x1000054C, kName, kBinutilsName},  // evmwhumiaa
    {0xFC0007FF, 0x1000054D, kName, kBinutilsName},  // evmwhsmiaa
    {0xFC0007FF, 0x1000054F, kName, kBinutilsName},  // evmwhsmfaa
    {0xFC0007FF, 0x100005CC, kName, kBinutilsName},  // evmwhumian
    {0xFC0007FF, 0x100005CD, kName, kBinutilsName},  // evmwhsmian
    {0xFC0007FF, 0x100005CF, kName, kBinutilsName},  // evmwhsmfan
    {0xFC0007FE, 0x10000110, kOnlyObjdump, kRowOrder},  // the mulchwu row hands the word to the vector family
    {0xFC0007FE, 0x10000150, kOnlyObjdump, kRowOrder},  // the mulchw row hands the word to the vector family
    {0xFFFF07FF, 0x10000644, kName, kRowOrder},  // mtvscr before evpkuhubs
    {0xFFFFFFFF, 0x10000604, kName, kRowOrder},  // mfvscr before evseteqw
};

// The simplified sweep only: names that differ where one side simplifies.
const Allowed kVleSimplifiedAllowed[] = {
    {0xFC00F000, 0x18008000, kName, kOwnSimplification},  // e_subi, e_subic, e_subic. for negative immediates
    {0xFC00F000, 0x18009000, kName, kOwnSimplification},
    {0xFC000000, 0x74000000, kName, kOwnSimplification},  // e_rlwinm and e_rlwimi: e_clrrwi ... e_inslwi
    {0xFC0007FF, 0x7C000042, kName, kBinutilsName},       // e_crnot
    {0xFC0007FF, 0x7C000182, kName, kBinutilsName},       // e_crclr
    {0xFC0007FF, 0x7C000242, kName, kBinutilsName},       // e_crset
    {0xFC0007FF, 0x7C000382, kName, kBinutilsName},       // e_crmove
    {0xFC00003E, 0x7C00001E, kName, kBinutilsName},       // isellt, iselgt, iseleq
    {0xFC0007FE, 0x7C0002A6, kName, kBinutilsName},       // mfspr: binutils' names of registers the tables lack
    {0xFC0007FE, 0x7C0003A6, kName, kBinutilsName},       // mtspr
    {0xFC0007FF, 0x10000218, kName, kBinutilsName},       // evnot
    {0xFC0007FF, 0x10000204, kName, kBinutilsName},       // evsubw
    {0xFC0007FF, 0x10000206, kName, kBinutilsName},       // evsubiw
};
