#pragma once
// Allow-lists of the Power objdump sweep: every word on which the decoder and GNU objdump 2.40 differ is covered by
// one entry (mask and value of the words, the kind of difference, the reason). Made by classifying the sweep's
// differences by extended opcode and reviewing each class; an entry that no word uses makes the sweep fail.

enum Difference { kOnlyOurs, kOnlyObjdump, kName };

enum Reason {
  kReservedOrInvalid,  // reserved fields set, or an invalid operand combination objdump rejects
  kRecordBit,          // record bit on a form without one: objdump rejects, the decoder prints the "." name
  kObjdumpLacks,       // binutils' option set for this core lacks the row
  kGatedOff,           // the core's feature word gates the row off
  kTablesLack,         // the decoder's tables lack the row
  kBinutilsName,       // binutils' own name for the word
  kReservedIgnored,    // reserved fields set: objdump ignores them, the decoder's pattern requires them clear
  kOwnSimplification,  // the decoder's own simplified name, where objdump keeps the general one
  kRowOrder,           // an earlier row of the decoder's table takes the word
};

struct Allowed {
  std::uint32_t mask;
  std::uint32_t value;
  Difference difference;
  Reason reason;
};

// "R310a" without simplification and register aliases against -M raw,booke.
const Allowed kBookEAllowed[] = {
    {0xFC000000, 0x08000000, kOnlyOurs, kObjdumpLacks},  // tdi
    {0xFC000000, 0x40000000, kOnlyOurs, kReservedOrInvalid},  // bc
    {0xFC000000, 0x44000000, kOnlyOurs, kReservedOrInvalid},  // sc
    {0xFC0007FE, 0x4C000000, kOnlyOurs, kReservedOrInvalid},  // mcrf
    {0xFC0007FE, 0x4C000020, kOnlyOurs, kReservedOrInvalid},  // bclr+
    {0xFC0007FE, 0x4C00004C, kOnlyOurs, kObjdumpLacks},  // rfmci
    {0xFC0007FE, 0x4C00004E, kOnlyOurs, kObjdumpLacks},  // rfdi
    {0xFC0007FE, 0x4C000064, kOnlyOurs, kReservedOrInvalid},  // rfi
    {0xFC0007FE, 0x4C000066, kOnlyOurs, kReservedOrInvalid},  // rfci
    {0xFC0007FE, 0x4C00012C, kOnlyOurs, kReservedOrInvalid},  // isync
    {0xFC0007FE, 0x4C00018C, kOnlyOurs, kObjdumpLacks},  // dnh
    {0xFC0007FE, 0x4C000420, kOnlyOurs, kReservedOrInvalid},  // bcctr+
    {0xFC000000, 0x78000000, kOnlyOurs, kObjdumpLacks},  // rldcl
    {0xFC0007FE, 0x7C000000, kOnlyOurs, kReservedOrInvalid},  // cmp
    {0xFC00003E, 0x7C00001E, kOnlyOurs, kReservedOrInvalid},  // isel
    {0xFC0007FE, 0x7C000026, kOnlyOurs, kReservedOrInvalid},  // mfcr
    {0xFC0007FE, 0x7C000034, kOnlyOurs, kReservedOrInvalid},  // cntlzw
    {0xFC0007FE, 0x7C000040, kOnlyOurs, kReservedOrInvalid},  // cmpl
    {0xFC0007FE, 0x7C000068, kOnlyOurs, kObjdumpLacks},  // lbarx
    {0xFC0007FE, 0x7C00006C, kOnlyOurs, kReservedOrInvalid},  // dcbst
    {0xFC0007FE, 0x7C00006E, kOnlyOurs, kReservedOrInvalid},  // lwzux
    {0xFC0007FE, 0x7C00007C, kOnlyOurs, kObjdumpLacks},  // wait
    {0xFC0007FE, 0x7C0000A6, kOnlyOurs, kReservedOrInvalid},  // mfmsr
    {0xFC0007FE, 0x7C0000AC, kOnlyOurs, kReservedOrInvalid},  // dcbf
    {0xFC0007FE, 0x7C0000D0, kOnlyOurs, kReservedOrInvalid},  // neg
    {0xFC0007FE, 0x7C0000E8, kOnlyOurs, kObjdumpLacks},  // lharx
    {0xFC0007FE, 0x7C0000EE, kOnlyOurs, kReservedOrInvalid},  // lbzux
    {0xFC0007FE, 0x7C000106, kOnlyOurs, kReservedOrInvalid},  // wrtee
    {0xFC0007FE, 0x7C00010C, kOnlyOurs, kObjdumpLacks},  // dcbtstls
    {0xFC0007FE, 0x7C000120, kOnlyOurs, kReservedOrInvalid},  // mtcrf
    {0xFC0007FE, 0x7C000124, kOnlyOurs, kReservedOrInvalid},  // mtmsr
    {0xFC0007FE, 0x7C000146, kOnlyOurs, kReservedOrInvalid},  // wrteei
    {0xFC0007FE, 0x7C00014C, kOnlyOurs, kObjdumpLacks},  // dcbtls
    {0xFC0007FE, 0x7C00016E, kOnlyOurs, kReservedOrInvalid},  // stwux
    {0xFC0007FE, 0x7C000190, kOnlyOurs, kReservedOrInvalid},  // subfze
    {0xFC0007FE, 0x7C000194, kOnlyOurs, kReservedOrInvalid},  // addze
    {0xFC0007FE, 0x7C0001CC, kOnlyOurs, kObjdumpLacks},  // icblc
    {0xFC0007FE, 0x7C0001D0, kOnlyOurs, kReservedOrInvalid},  // subfme
    {0xFC0007FE, 0x7C0001D4, kOnlyOurs, kReservedOrInvalid},  // addme
    {0xFC0007FE, 0x7C0001EE, kOnlyOurs, kReservedOrInvalid},  // stbux
    {0xFC0007FE, 0x7C000264, kOnlyOurs, kReservedOrInvalid},  // tlbie
    {0xFC0007FE, 0x7C00026E, kOnlyOurs, kReservedOrInvalid},  // lhzux
    {0xFC0007FE, 0x7C00029C, kOnlyOurs, kObjdumpLacks},  // mfpmr
    {0xFC0007FE, 0x7C0002E6, kOnlyOurs, kObjdumpLacks},  // mftb
    {0xFC0007FE, 0x7C0002EE, kOnlyOurs, kReservedOrInvalid},  // lhaux
    {0xFC0007FE, 0x7C00030C, kOnlyOurs, kObjdumpLacks},  // dcblc
    {0xFC0007FE, 0x7C00036E, kOnlyOurs, kReservedOrInvalid},  // sthux
    {0xFC0007FE, 0x7C00039C, kOnlyOurs, kObjdumpLacks},  // mtpmr
    {0xFC0007FE, 0x7C0003AC, kOnlyOurs, kReservedOrInvalid},  // dcbi
    {0xFC0007FE, 0x7C0003CC, kOnlyOurs, kObjdumpLacks},  // icbtls
    {0xFC0007FE, 0x7C0003DC, kOnlyOurs, kObjdumpLacks},  // icbtlse
    {0xFC0007FE, 0x7C000400, kOnlyOurs, kReservedOrInvalid},  // mcrxr
    {0xFC0007FE, 0x7C00046C, kOnlyOurs, kReservedOrInvalid},  // tlbsync
    {0xFC0007FE, 0x7C0004AC, kOnlyOurs, kReservedOrInvalid},  // sync
    {0xFC0007FE, 0x7C0004D0, kOnlyOurs, kReservedOrInvalid},  // nego
    {0xFC0007FE, 0x7C000590, kOnlyOurs, kReservedOrInvalid},  // subfzeo
    {0xFC0007FE, 0x7C000594, kOnlyOurs, kReservedOrInvalid},  // addzeo
    {0xFC0007FE, 0x7C0005D0, kOnlyOurs, kReservedOrInvalid},  // subfmeo
    {0xFC0007FE, 0x7C0005D4, kOnlyOurs, kReservedOrInvalid},  // addmeo
    {0xFC0007FE, 0x7C0005EC, kOnlyOurs, kReservedOrInvalid},  // dcba
    {0xFC0007FE, 0x7C000624, kOnlyOurs, kReservedOrInvalid},  // tlbivax
    {0xFC0007FE, 0x7C000734, kOnlyOurs, kReservedOrInvalid},  // extsh
    {0xFC0007FE, 0x7C000774, kOnlyOurs, kReservedOrInvalid},  // extsb
    {0xFC0007FE, 0x7C0007AC, kOnlyOurs, kReservedOrInvalid},  // icbi
    {0xFC0007FE, 0x7C0007EC, kOnlyOurs, kReservedOrInvalid},  // dcbz
    {0xFC000000, 0x84000000, kOnlyOurs, kReservedOrInvalid},  // lwzu
    {0xFC000000, 0x8C000000, kOnlyOurs, kReservedOrInvalid},  // lbzu
    {0xFC000000, 0x94000000, kOnlyOurs, kReservedOrInvalid},  // stwu
    {0xFC000000, 0x9C000000, kOnlyOurs, kReservedOrInvalid},  // stbu
    {0xFC000000, 0xA4000000, kOnlyOurs, kReservedOrInvalid},  // lhzu
    {0xFC000000, 0xAC000000, kOnlyOurs, kReservedOrInvalid},  // lhau
    {0xFC000000, 0xB4000000, kOnlyOurs, kReservedOrInvalid},  // sthu
    {0xFC000000, 0xB8000000, kOnlyOurs, kReservedOrInvalid},  // lmw
    {0xFC0007FE, 0x7C0001A4, kOnlyObjdump, kGatedOff},  // mtsr
    {0xFC0007FE, 0x7C0001E4, kOnlyObjdump, kGatedOff},  // mtsrin
    {0xFC0007FE, 0x7C000226, kOnlyObjdump, kGatedOff},  // mfapidi
    {0xFC0007FE, 0x7C00026C, kOnlyObjdump, kGatedOff},  // eciwx
    {0xFC0007FE, 0x7C0002E4, kOnlyObjdump, kGatedOff},  // tlbia
    {0xFC0007FE, 0x7C00036C, kOnlyObjdump, kGatedOff},  // ecowx
    {0xFC0007FE, 0x7C00042A, kOnlyObjdump, kGatedOff},  // lswx
    {0xFC0007FE, 0x7C00042E, kOnlyObjdump, kGatedOff},  // lfsx
    {0xFC0007FE, 0x7C00046E, kOnlyObjdump, kGatedOff},  // lfsux
    {0xFC0007FE, 0x7C0004A6, kOnlyObjdump, kGatedOff},  // mfsr
    {0xFC0007FE, 0x7C0004AA, kOnlyObjdump, kGatedOff},  // lswi
    {0xFC0007FE, 0x7C0004AE, kOnlyObjdump, kGatedOff},  // lfdx
    {0xFC0007FE, 0x7C0004EE, kOnlyObjdump, kGatedOff},  // lfdux
    {0xFC0007FE, 0x7C000526, kOnlyObjdump, kGatedOff},  // mfsrin
    {0xFC0007FE, 0x7C00052A, kOnlyObjdump, kGatedOff},  // stswx
    {0xFC0007FE, 0x7C00052E, kOnlyObjdump, kGatedOff},  // stfsx
    {0xFC0007FE, 0x7C00056E, kOnlyObjdump, kGatedOff},  // stfsux
    {0xFC0007FE, 0x7C0005AA, kOnlyObjdump, kGatedOff},  // stswi
    {0xFC0007FE, 0x7C0005AE, kOnlyObjdump, kGatedOff},  // stfdx
    {0xFC0007FE, 0x7C0005EE, kOnlyObjdump, kGatedOff},  // stfdux
    {0xFC0007FE, 0x7C0007AE, kOnlyObjdump, kGatedOff},  // stfiwx
    {0xFC0007FE, 0x7C0007E4, kOnlyObjdump, kGatedOff},  // tlbli
    {0xFC000000, 0xC0000000, kOnlyObjdump, kGatedOff},  // lfs
    {0xFC000000, 0xC4000000, kOnlyObjdump, kGatedOff},  // lfsu
    {0xFC000000, 0xC8000000, kOnlyObjdump, kGatedOff},  // lfd
    {0xFC000000, 0xCC000000, kOnlyObjdump, kGatedOff},  // lfdu
    {0xFC000000, 0xD0000000, kOnlyObjdump, kGatedOff},  // stfs
    {0xFC000000, 0xD4000000, kOnlyObjdump, kGatedOff},  // stfsu
    {0xFC000000, 0xD8000000, kOnlyObjdump, kGatedOff},  // stfd
    {0xFC000000, 0xDC000000, kOnlyObjdump, kGatedOff},  // stfdu
    {0xFC000000, 0xEC000000, kOnlyObjdump, kGatedOff},  // fadds
    {0xFC000000, 0xFC000000, kOnlyObjdump, kGatedOff},  // fabs
    {0xFC0007FE, 0x7C000028, kName, kBinutilsName},  // lwarx. / lwarx
    {0xFC0007FE, 0x7C0004AC, kName, kBinutilsName},  // sync / msync
    {0xFC000001, 0x4C000001, kOnlyOurs, kRecordBit},
    {0xFC000001, 0x7C000001, kOnlyOurs, kRecordBit},
};

// "R977" with "64bit", without simplification and register aliases, against -M raw,ppc,64.
const Allowed kPpc64Allowed[] = {
    {0xFC000000, 0x00000000, kOnlyOurs, kObjdumpLacks},  // copyucontext
    {0xFC000000, 0x40000000, kOnlyOurs, kReservedOrInvalid},  // bc
    {0xFC000000, 0x44000000, kOnlyOurs, kReservedOrInvalid},  // sc
    {0xFC0007FE, 0x4C000000, kOnlyOurs, kReservedOrInvalid},  // mcrf
    {0xFC0007FE, 0x4C000020, kOnlyOurs, kReservedOrInvalid},  // bclr+
    {0xFC0007FE, 0x4C00004C, kOnlyOurs, kObjdumpLacks},  // rfmci
    {0xFC0007FE, 0x4C00004E, kOnlyOurs, kObjdumpLacks},  // rfdi
    {0xFC0007FE, 0x4C000064, kOnlyOurs, kReservedOrInvalid},  // rfi
    {0xFC0007FE, 0x4C000066, kOnlyOurs, kObjdumpLacks},  // rfci
    {0xFC0007FE, 0x4C0000C2, kOnlyOurs, kObjdumpLacks},  // dni
    {0xFC0007FE, 0x4C0000CC, kOnlyOurs, kObjdumpLacks},  // rfgi
    {0xFC0007FE, 0x4C00012C, kOnlyOurs, kReservedOrInvalid},  // isync
    {0xFC0007FE, 0x4C00018C, kOnlyOurs, kObjdumpLacks},  // dnh
    {0xFC0007FE, 0x4C000420, kOnlyOurs, kReservedOrInvalid},  // bcctr+
    {0xFC0007FE, 0x7C000000, kOnlyOurs, kReservedOrInvalid},  // cmp
    {0xFC0007FE, 0x7C00000C, kOnlyOurs, kObjdumpLacks},  // lvsl
    {0xFC0007FE, 0x7C00000E, kOnlyOurs, kObjdumpLacks},  // lvebx
    {0xFC0007FE, 0x7C00001C, kOnlyOurs, kObjdumpLacks},  // mivw
    {0xFC00003E, 0x7C00001E, kOnlyOurs, kReservedOrInvalid},  // isel
    {0xFC0007FE, 0x7C000024, kOnlyOurs, kObjdumpLacks},  // tlbilx
    {0xFC0007FE, 0x7C000026, kOnlyOurs, kReservedOrInvalid},  // mfcr
    {0xFC0007FE, 0x7C00002C, kOnlyOurs, kObjdumpLacks},  // icbt
    {0xFC0007FE, 0x7C000034, kOnlyOurs, kReservedOrInvalid},  // cntlzw
    {0xFC0007FE, 0x7C00003A, kOnlyOurs, kObjdumpLacks},  // ldepx
    {0xFC0007FE, 0x7C00003E, kOnlyOurs, kObjdumpLacks},  // lwepx
    {0xFC0007FE, 0x7C000040, kOnlyOurs, kReservedOrInvalid},  // cmpl
    {0xFC0007FE, 0x7C00004C, kOnlyOurs, kObjdumpLacks},  // lvsr
    {0xFC0007FE, 0x7C00004E, kOnlyOurs, kObjdumpLacks},  // lvehx
    {0xFC0007FE, 0x7C00005C, kOnlyOurs, kObjdumpLacks},  // mviwsplt
    {0xFC0007FE, 0x7C00006A, kOnlyOurs, kReservedOrInvalid},  // ldux
    {0xFC0007FE, 0x7C00006C, kOnlyOurs, kReservedOrInvalid},  // dcbst
    {0xFC0007FE, 0x7C00006E, kOnlyOurs, kReservedOrInvalid},  // lwzux
    {0xFC0007FE, 0x7C000074, kOnlyOurs, kReservedOrInvalid},  // cntlzd
    {0xFC0007FE, 0x7C00007C, kOnlyOurs, kObjdumpLacks},  // wait
    {0xFC0007FE, 0x7C00007E, kOnlyOurs, kObjdumpLacks},  // dcbstep
    {0xFC0007FE, 0x7C00008E, kOnlyOurs, kObjdumpLacks},  // lvewx
    {0xFC0007FE, 0x7C0000A6, kOnlyOurs, kReservedOrInvalid},  // mfmsr
    {0xFC0007FE, 0x7C0000AC, kOnlyOurs, kReservedOrInvalid},  // dcbf
    {0xFC0007FE, 0x7C0000BE, kOnlyOurs, kObjdumpLacks},  // lbepx
    {0xFC0007FE, 0x7C0000C2, kOnlyOurs, kObjdumpLacks},  // dni
    {0xFC0007FE, 0x7C0000CE, kOnlyOurs, kObjdumpLacks},  // lvx
    {0xFC0007FE, 0x7C0000D0, kOnlyOurs, kReservedOrInvalid},  // neg
    {0xFC0007FE, 0x7C0000DC, kOnlyOurs, kObjdumpLacks},  // mvidsplt
    {0xFC0007FE, 0x7C0000EE, kOnlyOurs, kReservedOrInvalid},  // lbzux
    {0xFC0007FE, 0x7C0000FE, kOnlyOurs, kObjdumpLacks},  // dcbfep
    {0xFC0007FE, 0x7C000106, kOnlyOurs, kObjdumpLacks},  // wrtee
    {0xFC0007FE, 0x7C00010C, kOnlyOurs, kObjdumpLacks},  // dcbtstls
    {0xFC0007FE, 0x7C00010E, kOnlyOurs, kObjdumpLacks},  // stvebx
    {0xFC0007FE, 0x7C00011C, kOnlyOurs, kObjdumpLacks},  // dcbtstlse
    {0xFC0007FE, 0x7C000120, kOnlyOurs, kReservedOrInvalid},  // mtcrf
    {0xFC0007FE, 0x7C000124, kOnlyOurs, kReservedOrInvalid},  // mtmsr
    {0xFC0007FE, 0x7C00013A, kOnlyOurs, kObjdumpLacks},  // stdepx
    {0xFC0007FE, 0x7C00013E, kOnlyOurs, kObjdumpLacks},  // stwepx
    {0xFC0007FE, 0x7C000146, kOnlyOurs, kObjdumpLacks},  // wrteei
    {0xFC0007FE, 0x7C00014C, kOnlyOurs, kObjdumpLacks},  // dcbtls
    {0xFC0007FE, 0x7C00014E, kOnlyOurs, kObjdumpLacks},  // stvehx
    {0xFC0007FE, 0x7C00015C, kOnlyOurs, kObjdumpLacks},  // dcbtlse
    {0xFC0007FE, 0x7C00016A, kOnlyOurs, kReservedOrInvalid},  // stdux
    {0xFC0007FE, 0x7C00016E, kOnlyOurs, kReservedOrInvalid},  // stwux
    {0xFC0007FE, 0x7C00018C, kOnlyOurs, kObjdumpLacks},  // icblq
    {0xFC0007FE, 0x7C00018E, kOnlyOurs, kObjdumpLacks},  // stvewx
    {0xFC0007FE, 0x7C000190, kOnlyOurs, kReservedOrInvalid},  // subfze
    {0xFC0007FE, 0x7C000194, kOnlyOurs, kReservedOrInvalid},  // addze
    {0xFC0007FE, 0x7C00019C, kOnlyOurs, kObjdumpLacks},  // msgsnd
    {0xFC0007FE, 0x7C0001A4, kOnlyOurs, kObjdumpLacks},  // mtsr
    {0xFC0007FE, 0x7C0001BE, kOnlyOurs, kObjdumpLacks},  // stbepx
    {0xFC0007FE, 0x7C0001CC, kOnlyOurs, kObjdumpLacks},  // icblc
    {0xFC0007FE, 0x7C0001CE, kOnlyOurs, kObjdumpLacks},  // stvx
    {0xFC0007FE, 0x7C0001D0, kOnlyOurs, kReservedOrInvalid},  // subfme
    {0xFC0007FE, 0x7C0001D4, kOnlyOurs, kReservedOrInvalid},  // addme
    {0xFC0007FE, 0x7C0001DC, kOnlyOurs, kObjdumpLacks},  // msgclr
    {0xFC0007FE, 0x7C0001E4, kOnlyOurs, kObjdumpLacks},  // mtsrin
    {0xFC0007FE, 0x7C0001EE, kOnlyOurs, kReservedOrInvalid},  // stbux
    {0xFC0007FE, 0x7C0001FE, kOnlyOurs, kObjdumpLacks},  // dcbtstep
    {0xFC0007FE, 0x7C00020A, kOnlyOurs, kObjdumpLacks},  // lvexbx
    {0xFC0007FE, 0x7C00020E, kOnlyOurs, kObjdumpLacks},  // lvepxl
    {0xFC0007FE, 0x7C00021C, kOnlyOurs, kObjdumpLacks},  // ehpriv
    {0xFC0007FE, 0x7C000226, kOnlyOurs, kObjdumpLacks},  // mfapidi
    {0xFC0007FE, 0x7C00023E, kOnlyOurs, kObjdumpLacks},  // lhepx
    {0xFC0007FE, 0x7C00024A, kOnlyOurs, kObjdumpLacks},  // lvexhx
    {0xFC0007FE, 0x7C00024E, kOnlyOurs, kObjdumpLacks},  // lvepx
    {0xFC0007FE, 0x7C000264, kOnlyOurs, kReservedOrInvalid},  // tlbie
    {0xFC0007FE, 0x7C00026E, kOnlyOurs, kReservedOrInvalid},  // lhzux
    {0xFC0007FE, 0x7C00027E, kOnlyOurs, kObjdumpLacks},  // dcbtep
    {0xFC0007FE, 0x7C000286, kOnlyOurs, kObjdumpLacks},  // mfdcr
    {0xFC0007FE, 0x7C00028A, kOnlyOurs, kObjdumpLacks},  // lvexwx
    {0xFC0007FE, 0x7C00028C, kOnlyOurs, kObjdumpLacks},  // dste
    {0xFC0007FE, 0x7C00029C, kOnlyOurs, kObjdumpLacks},  // mfpmr
    {0xFC0007FE, 0x7C0002AC, kOnlyOurs, kObjdumpLacks},  // dst
    {0xFC0007FE, 0x7C0002CE, kOnlyOurs, kObjdumpLacks},  // lvxl
    {0xFC0007FE, 0x7C0002DC, kOnlyOurs, kObjdumpLacks},  // mftmr
    {0xFC0007FE, 0x7C0002E6, kOnlyOurs, kObjdumpLacks},  // mftb
    {0xFC0007FE, 0x7C0002EA, kOnlyOurs, kReservedOrInvalid},  // lwaux
    {0xFC0007FE, 0x7C0002EC, kOnlyOurs, kObjdumpLacks},  // dstst
    {0xFC0007FE, 0x7C0002EE, kOnlyOurs, kReservedOrInvalid},  // lhaux
    {0xFC0007FE, 0x7C00030A, kOnlyOurs, kObjdumpLacks},  // stvexbx
    {0xFC0007FE, 0x7C00030C, kOnlyOurs, kObjdumpLacks},  // dcblc
    {0xFC0007FE, 0x7C00031C, kOnlyOurs, kObjdumpLacks},  // dcblce
    {0xFC0007FE, 0x7C00033A, kOnlyOurs, kObjdumpLacks},  // sradi
    {0xFC0007FE, 0x7C00033E, kOnlyOurs, kObjdumpLacks},  // sthepx
    {0xFC0007FE, 0x7C00034A, kOnlyOurs, kObjdumpLacks},  // stvexhx
    {0xFC0007FE, 0x7C00034C, kOnlyOurs, kObjdumpLacks},  // dcblq
    {0xFC0007FE, 0x7C000364, kOnlyOurs, kReservedOrInvalid},  // slbie
    {0xFC0007FE, 0x7C00036E, kOnlyOurs, kReservedOrInvalid},  // sthux
    {0xFC0007FE, 0x7C000386, kOnlyOurs, kObjdumpLacks},  // mtdcr
    {0xFC0007FE, 0x7C00038A, kOnlyOurs, kObjdumpLacks},  // stvexwx
    {0xFC0007FE, 0x7C00039C, kOnlyOurs, kObjdumpLacks},  // mtpmr
    {0xFC0007FE, 0x7C0003AC, kOnlyOurs, kReservedOrInvalid},  // dcbi
    {0xFC0007FE, 0x7C0003C6, kOnlyOurs, kObjdumpLacks},  // dsn
    {0xFC0007FE, 0x7C0003CC, kOnlyOurs, kObjdumpLacks},  // icbtls
    {0xFC0007FE, 0x7C0003CE, kOnlyOurs, kObjdumpLacks},  // stvxl
    {0xFC0007FE, 0x7C0003DC, kOnlyOurs, kObjdumpLacks},  // mttmr
    {0xFC0007FE, 0x7C0003E4, kOnlyOurs, kReservedOrInvalid},  // slbia
    {0xFC0007FE, 0x7C000400, kOnlyOurs, kReservedOrInvalid},  // mcrxr
    {0xFC0007FE, 0x7C000406, kOnlyOurs, kObjdumpLacks},  // lbdx
    {0xFC0007FE, 0x7C00040C, kOnlyOurs, kObjdumpLacks},  // bblels
    {0xFC0007FE, 0x7C00040E, kOnlyOurs, kObjdumpLacks},  // lvebxe
    {0xFC0007FE, 0x7C00042A, kOnlyOurs, kReservedOrInvalid},  // lswx
    {0xFC0007FE, 0x7C000446, kOnlyOurs, kObjdumpLacks},  // lhdx
    {0xFC0007FE, 0x7C00044A, kOnlyOurs, kObjdumpLacks},  // lvrx
    {0xFC0007FE, 0x7C00044C, kOnlyOurs, kObjdumpLacks},  // bbelr
    {0xFC0007FE, 0x7C00044E, kOnlyOurs, kObjdumpLacks},  // lvehxe
    {0xFC0007FE, 0x7C00046C, kOnlyOurs, kReservedOrInvalid},  // tlbsync
    {0xFC0007FE, 0x7C00046E, kOnlyOurs, kReservedOrInvalid},  // lfsux
    {0xFC0007FE, 0x7C000486, kOnlyOurs, kObjdumpLacks},  // lwdx
    {0xFC0007FE, 0x7C00048A, kOnlyOurs, kObjdumpLacks},  // lvlx
    {0xFC0007FE, 0x7C00048E, kOnlyOurs, kObjdumpLacks},  // lvewxe
    {0xFC0007FE, 0x7C0004A6, kOnlyOurs, kObjdumpLacks},  // mfsr
    {0xFC0007FE, 0x7C0004AA, kOnlyOurs, kReservedOrInvalid},  // lswi
    {0xFC0007FE, 0x7C0004AC, kOnlyOurs, kReservedOrInvalid},  // sync
    {0xFC0007FE, 0x7C0004BE, kOnlyOurs, kObjdumpLacks},  // lfdepx
    {0xFC0007FE, 0x7C0004C6, kOnlyOurs, kObjdumpLacks},  // lddx
    {0xFC0007FE, 0x7C0004CA, kOnlyOurs, kObjdumpLacks},  // lvswx
    {0xFC0007FE, 0x7C0004CE, kOnlyOurs, kObjdumpLacks},  // lvxe
    {0xFC0007FE, 0x7C0004D0, kOnlyOurs, kReservedOrInvalid},  // nego
    {0xFC0007FE, 0x7C0004EE, kOnlyOurs, kReservedOrInvalid},  // lfdux
    {0xFC0007FE, 0x7C000506, kOnlyOurs, kObjdumpLacks},  // stbdx
    {0xFC0007FE, 0x7C00050E, kOnlyOurs, kObjdumpLacks},  // stvebxe
    {0xFC0007FE, 0x7C000526, kOnlyOurs, kObjdumpLacks},  // mfsrin
    {0xFC0007FE, 0x7C000546, kOnlyOurs, kObjdumpLacks},  // sthdx
    {0xFC0007FE, 0x7C00054A, kOnlyOurs, kObjdumpLacks},  // stvrx
    {0xFC0007FE, 0x7C00054E, kOnlyOurs, kObjdumpLacks},  // stvehxe
    {0xFC0007FE, 0x7C00056E, kOnlyOurs, kReservedOrInvalid},  // stfsux
    {0xFC0007FE, 0x7C000586, kOnlyOurs, kObjdumpLacks},  // stwdx
    {0xFC0007FE, 0x7C00058A, kOnlyOurs, kObjdumpLacks},  // stvlx
    {0xFC0007FE, 0x7C00058E, kOnlyOurs, kObjdumpLacks},  // stvewxe
    {0xFC0007FE, 0x7C000590, kOnlyOurs, kReservedOrInvalid},  // subfzeo
    {0xFC0007FE, 0x7C000594, kOnlyOurs, kReservedOrInvalid},  // addzeo
    {0xFC0007FE, 0x7C0005BE, kOnlyOurs, kObjdumpLacks},  // stfdepx
    {0xFC0007FE, 0x7C0005C6, kOnlyOurs, kObjdumpLacks},  // stddx
    {0xFC0007FE, 0x7C0005CA, kOnlyOurs, kObjdumpLacks},  // stvswx
    {0xFC0007FE, 0x7C0005CE, kOnlyOurs, kObjdumpLacks},  // stvxe
    {0xFC0007FE, 0x7C0005D0, kOnlyOurs, kReservedOrInvalid},  // subfmeo
    {0xFC0007FE, 0x7C0005D4, kOnlyOurs, kReservedOrInvalid},  // addmeo
    {0xFC0007FE, 0x7C0005EC, kOnlyOurs, kObjdumpLacks},  // dcba
    {0xFC0007FE, 0x7C0005EE, kOnlyOurs, kReservedOrInvalid},  // stfdux
    {0xFC0007FE, 0x7C00060A, kOnlyOurs, kObjdumpLacks},  // lvsm
    {0xFC0007FE, 0x7C00060E, kOnlyOurs, kObjdumpLacks},  // stvepxl
    {0xFC0007FE, 0x7C000624, kOnlyOurs, kObjdumpLacks},  // tlbivax
    {0xFC0007FE, 0x7C00063E, kOnlyOurs, kObjdumpLacks},  // evlddepx
    {0xFC0007FE, 0x7C000646, kOnlyOurs, kObjdumpLacks},  // lfddx
    {0xFC0007FE, 0x7C00064A, kOnlyOurs, kObjdumpLacks},  // lvrxl
    {0xFC0007FE, 0x7C00064E, kOnlyOurs, kObjdumpLacks},  // stvepx
    {0xFC0007FE, 0x7C00066C, kOnlyOurs, kObjdumpLacks},  // dss
    {0xFC0007FE, 0x7C00068A, kOnlyOurs, kObjdumpLacks},  // lvlxl
    {0xFC0007FE, 0x7C0006AC, kOnlyOurs, kReservedOrInvalid},  // mbar
    {0xFC0007FE, 0x7C0006CA, kOnlyOurs, kObjdumpLacks},  // lvswxl
    {0xFC0007FE, 0x7C0006CE, kOnlyOurs, kObjdumpLacks},  // lvxle
    {0xFC0007FE, 0x7C000724, kOnlyOurs, kObjdumpLacks},  // tlbsx
    {0xFC0007FE, 0x7C000734, kOnlyOurs, kReservedOrInvalid},  // extsh
    {0xFC0007FE, 0x7C00073E, kOnlyOurs, kObjdumpLacks},  // evstddepx
    {0xFC0007FE, 0x7C000746, kOnlyOurs, kObjdumpLacks},  // stfddx
    {0xFC0007FE, 0x7C00074A, kOnlyOurs, kObjdumpLacks},  // stvrxl
    {0xFC0007FE, 0x7C000764, kOnlyOurs, kObjdumpLacks},  // tlbre
    {0xFC0007FE, 0x7C000774, kOnlyOurs, kReservedOrInvalid},  // extsb
    {0xFC0007FE, 0x7C00078A, kOnlyOurs, kObjdumpLacks},  // stvlxl
    {0xFC0007FE, 0x7C0007A4, kOnlyOurs, kReservedOrInvalid},  // tlbwe
    {0xFC0007FE, 0x7C0007AC, kOnlyOurs, kReservedOrInvalid},  // icbi
    {0xFC0007FE, 0x7C0007B4, kOnlyOurs, kReservedOrInvalid},  // extsw
    {0xFC0007FE, 0x7C0007BE, kOnlyOurs, kObjdumpLacks},  // icbiep
    {0xFC0007FE, 0x7C0007CA, kOnlyOurs, kObjdumpLacks},  // stvswxl
    {0xFC0007FE, 0x7C0007CE, kOnlyOurs, kObjdumpLacks},  // stvxle
    {0xFC0007FE, 0x7C0007EC, kOnlyOurs, kReservedOrInvalid},  // dcbz
    {0xFC0007FE, 0x7C0007FE, kOnlyOurs, kObjdumpLacks},  // dcbzep
    {0xFC000000, 0x84000000, kOnlyOurs, kReservedOrInvalid},  // lwzu
    {0xFC000000, 0x8C000000, kOnlyOurs, kReservedOrInvalid},  // lbzu
    {0xFC000000, 0x94000000, kOnlyOurs, kReservedOrInvalid},  // stwu
    {0xFC000000, 0x9C000000, kOnlyOurs, kReservedOrInvalid},  // stbu
    {0xFC000000, 0xA4000000, kOnlyOurs, kReservedOrInvalid},  // lhzu
    {0xFC000000, 0xAC000000, kOnlyOurs, kReservedOrInvalid},  // lhau
    {0xFC000000, 0xB4000000, kOnlyOurs, kReservedOrInvalid},  // sthu
    {0xFC000000, 0xB8000000, kOnlyOurs, kReservedOrInvalid},  // lmw
    {0xFC000000, 0xC4000000, kOnlyOurs, kReservedOrInvalid},  // lfsu
    {0xFC000000, 0xCC000000, kOnlyOurs, kReservedOrInvalid},  // lfdu
    {0xFC000000, 0xD4000000, kOnlyOurs, kReservedOrInvalid},  // stfsu
    {0xFC000000, 0xDC000000, kOnlyOurs, kReservedOrInvalid},  // stfdu
    {0xFC000000, 0xE8000000, kOnlyOurs, kReservedOrInvalid},  // ldu
    {0xFC00003E, 0xEC000024, kOnlyOurs, kReservedOrInvalid},  // fdivs
    {0xFC00003E, 0xEC000028, kOnlyOurs, kReservedOrInvalid},  // fsubs
    {0xFC00003E, 0xEC00002A, kOnlyOurs, kReservedOrInvalid},  // fadds
    {0xFC00003E, 0xEC00002C, kOnlyOurs, kReservedOrInvalid},  // fsqrts
    {0xFC00003E, 0xEC000030, kOnlyOurs, kReservedOrInvalid},  // fres
    {0xFC00003E, 0xEC000032, kOnlyOurs, kReservedOrInvalid},  // fmuls
    {0xFC000000, 0xF8000000, kOnlyOurs, kReservedOrInvalid},  // ???
    {0xFC0007FE, 0xFC000000, kOnlyOurs, kReservedOrInvalid},  // fcmpu
    {0xFC0007FE, 0xFC000018, kOnlyOurs, kReservedOrInvalid},  // frsp
    {0xFC0007FE, 0xFC00001C, kOnlyOurs, kReservedOrInvalid},  // fctiw
    {0xFC0007FE, 0xFC00001E, kOnlyOurs, kReservedOrInvalid},  // fctiwz
    {0xFC00003E, 0xFC000024, kOnlyOurs, kReservedOrInvalid},  // fdiv
    {0xFC00003E, 0xFC000028, kOnlyOurs, kReservedOrInvalid},  // fsub
    {0xFC00003E, 0xFC00002A, kOnlyOurs, kReservedOrInvalid},  // fadd
    {0xFC00003E, 0xFC00002C, kOnlyOurs, kReservedOrInvalid},  // fsqrt
    {0xFC00003E, 0xFC000032, kOnlyOurs, kReservedOrInvalid},  // fmul
    {0xFC00003E, 0xFC000034, kOnlyOurs, kReservedOrInvalid},  // frsqrte
    {0xFC0007FE, 0xFC000040, kOnlyOurs, kReservedOrInvalid},  // fcmpo
    {0xFC0007FE, 0xFC00004C, kOnlyOurs, kReservedOrInvalid},  // mtfsb1
    {0xFC0007FE, 0xFC000050, kOnlyOurs, kReservedOrInvalid},  // fneg
    {0xFC0007FE, 0xFC000080, kOnlyOurs, kReservedOrInvalid},  // mcrfs
    {0xFC0007FE, 0xFC00008C, kOnlyOurs, kReservedOrInvalid},  // mtfsb0
    {0xFC0007FE, 0xFC000090, kOnlyOurs, kReservedOrInvalid},  // fmr
    {0xFC0007FE, 0xFC00010C, kOnlyOurs, kReservedOrInvalid},  // mtfsfi
    {0xFC0007FE, 0xFC000110, kOnlyOurs, kReservedOrInvalid},  // fnabs
    {0xFC0007FE, 0xFC000210, kOnlyOurs, kReservedOrInvalid},  // fabs
    {0xFC0007FE, 0xFC00048E, kOnlyOurs, kReservedOrInvalid},  // mffs
    {0xFC0007FE, 0xFC00065C, kOnlyOurs, kReservedOrInvalid},  // fctid
    {0xFC0007FE, 0xFC00065E, kOnlyOurs, kReservedOrInvalid},  // fctidz
    {0xFC0007FE, 0xFC00069C, kOnlyOurs, kReservedOrInvalid},  // fcfid
    {0xFC0007FE, 0x4C000024, kOnlyObjdump, kTablesLack},  // rfid
    {0xFC0007FE, 0x7C0000A4, kOnlyObjdump, kTablesLack},  // mtsrd
    {0xFC0007FE, 0x7C0000E4, kOnlyObjdump, kTablesLack},  // mtsrdin
    {0xFC0007FE, 0x7C000164, kOnlyObjdump, kTablesLack},  // mtmsrd
    {0xFC0007FE, 0x7C0002E4, kOnlyObjdump, kGatedOff},  // tlbia
    {0xFC0007FE, 0x7C000324, kOnlyObjdump, kTablesLack},  // slbmte
    {0xFC0007FE, 0x7C0006A6, kOnlyObjdump, kTablesLack},  // slbmfev
    {0xFC0007FE, 0x7C000726, kOnlyObjdump, kTablesLack},  // slbmfee
    {0xFC0007FE, 0x7C0007E4, kOnlyObjdump, kGatedOff},  // tlbli
    {0xFC0007FE, 0x7C000028, kName, kBinutilsName},  // lwarx. / lwarx
    {0xFC0007FE, 0x7C0000A8, kName, kBinutilsName},  // ldarx. / ldarx
    {0xFC0007FE, 0x7C0006AC, kName, kBinutilsName},  // mbar / eieio
    {0xFC0007FE, 0x7C0007A4, kName, kBinutilsName},  // tlbwe / tlbld
    {0xFC000001, 0x4C000001, kOnlyOurs, kRecordBit},
    {0xFC000001, 0x7C000001, kOnlyOurs, kRecordBit},
};

// Extension families: "R960" against -M raw,ppc,altivec; "R310a" against -M raw,booke,spe,spe2,efs,efs2; "tarvo"
// (primary 4 and the quantised loads and stores) against -M raw,ppc,ppcps; the multiply-accumulate feature word
// against -M raw,440.
const Allowed kVectorAllowed[] = {
    {0xFC0007FF, 0x1000010A, kOnlyOurs, kReservedOrInvalid},  // vrefp: reserved operand field set
    {0xFC0007FF, 0x1000014A, kOnlyOurs, kReservedOrInvalid},  // vrsqrtefp: reserved operand field set
    {0xFC0007FF, 0x1000018A, kOnlyOurs, kReservedOrInvalid},  // vexptefp: reserved operand field set
    {0xFC0007FF, 0x100001CA, kOnlyOurs, kReservedOrInvalid},  // vlogefp: reserved operand field set
    {0xFC0007FF, 0x1000020A, kOnlyOurs, kReservedOrInvalid},  // vrfin: reserved operand field set
    {0xFC0007FF, 0x1000020C, kOnlyOurs, kReservedOrInvalid},  // vspltb: reserved operand field set
    {0xFC0007FF, 0x1000020E, kOnlyOurs, kReservedOrInvalid},  // vupkhsb: reserved operand field set
    {0xFC0007FF, 0x1000024A, kOnlyOurs, kReservedOrInvalid},  // vrfiz: reserved operand field set
    {0xFC0007FF, 0x1000024C, kOnlyOurs, kReservedOrInvalid},  // vsplth: reserved operand field set
    {0xFC0007FF, 0x1000024E, kOnlyOurs, kReservedOrInvalid},  // vupkhsh: reserved operand field set
    {0xFC0007FF, 0x1000028A, kOnlyOurs, kReservedOrInvalid},  // vrfip: reserved operand field set
    {0xFC0007FF, 0x1000028C, kOnlyOurs, kReservedOrInvalid},  // vspltw: reserved operand field set
    {0xFC0007FF, 0x1000028E, kOnlyOurs, kReservedOrInvalid},  // vupklsb: reserved operand field set
    {0xFC0007FF, 0x100002CA, kOnlyOurs, kReservedOrInvalid},  // vrfim: reserved operand field set
    {0xFC0007FF, 0x100002CE, kOnlyOurs, kReservedOrInvalid},  // vupklsh: reserved operand field set
    {0xFC0007FF, 0x1000030C, kOnlyOurs, kReservedOrInvalid},  // vspltisb: reserved operand field set
    {0xFC0007FF, 0x1000034C, kOnlyOurs, kReservedOrInvalid},  // vspltish: reserved operand field set
    {0xFC0007FF, 0x1000034E, kOnlyOurs, kReservedOrInvalid},  // vupkhpx: reserved operand field set
    {0xFC0007FF, 0x1000038C, kOnlyOurs, kReservedOrInvalid},  // vspltisw: reserved operand field set
    {0xFC0007FF, 0x100003CE, kOnlyOurs, kReservedOrInvalid},  // vupklpx: reserved operand field set
    {0xFC0007FF, 0x10000403, kOnlyOurs, kObjdumpLacks},  // vabsdub
    {0xFC00043F, 0x1000042C, kOnlyOurs, kReservedOrInvalid},  // vsldoi with bit 10 set
    {0xFC0007FF, 0x10000443, kOnlyOurs, kObjdumpLacks},  // vabsduh
    {0xFC0007FF, 0x10000483, kOnlyOurs, kObjdumpLacks},  // vabsduw
    {0xFC0007FF, 0x10000604, kOnlyOurs, kReservedOrInvalid},  // mfvscr: reserved operand field set
    {0xFC0007FF, 0x10000644, kOnlyOurs, kReservedOrInvalid},  // mtvscr: reserved operand field set
};

const Allowed kSignalProcessingAllowed[] = {
    {0xFC0007FF, 0x10000208, kOnlyObjdump, kReservedIgnored},  // evabs
    {0xFC0007FF, 0x10000209, kOnlyObjdump, kReservedIgnored},  // evneg
    {0xFC0007FF, 0x1000020A, kOnlyObjdump, kReservedIgnored},  // evextsb
    {0xFC0007FF, 0x1000020B, kOnlyObjdump, kReservedIgnored},  // evextsh
    {0xFC0007FF, 0x1000020C, kOnlyObjdump, kTablesLack},  // evrndw: the signal-processing table lacks it
    {0xFC0007FF, 0x1000020D, kOnlyObjdump, kReservedIgnored},  // evcntlzw
    {0xFC0007FF, 0x1000020E, kOnlyObjdump, kReservedIgnored},  // evcntlsw
    {0xFC0007FF, 0x10000229, kOnlyObjdump, kReservedIgnored},  // evsplati
    {0xFC0007FF, 0x1000022B, kOnlyObjdump, kReservedIgnored},  // evsplatfi
    {0xFC0007FF, 0x10000230, kOnlyObjdump, kReservedIgnored},  // evcmpgtu
    {0xFC0007FF, 0x10000231, kOnlyObjdump, kReservedIgnored},  // evcmpgts
    {0xFC0007FF, 0x10000232, kOnlyObjdump, kReservedIgnored},  // evcmpltu
    {0xFC0007FF, 0x10000233, kOnlyObjdump, kReservedIgnored},  // evcmplts
    {0xFC0007FF, 0x10000234, kOnlyObjdump, kReservedIgnored},  // evcmpeq
    {0xFC0007FF, 0x10000258, kOnlyOurs, kReservedOrInvalid},  // evxtrd with offset 0
    {0xFC0007FF, 0x10000262, kOnlyOurs, kReservedOrInvalid},  // evsrbiu: shift beyond the element
    {0xFC0007FF, 0x10000263, kOnlyOurs, kReservedOrInvalid},  // evsrbis: shift beyond the element
    {0xFC0007FF, 0x10000266, kOnlyOurs, kReservedOrInvalid},  // evslbi: shift beyond the element
    {0xFC0007FF, 0x10000267, kOnlyOurs, kReservedOrInvalid},  // evrlbi: shift beyond the element
    {0xFC0007FF, 0x1000026A, kOnlyOurs, kReservedOrInvalid},  // evsrhiu: shift beyond the element
    {0xFC0007FF, 0x1000026B, kOnlyOurs, kReservedOrInvalid},  // evsrhis: shift beyond the element
    {0xFC0007FF, 0x1000026E, kOnlyOurs, kReservedOrInvalid},  // evslhi: shift beyond the element
    {0xFC0007FF, 0x1000026F, kOnlyOurs, kReservedOrInvalid},  // evrlhi: shift beyond the element
    {0xFC0007FF, 0x10000291, kOnlyObjdump, kReservedIgnored},  // evfscfsi
    {0xFC0007FF, 0x10000292, kOnlyObjdump, kTablesLack},  // evfscfuf: the signal-processing table lacks it
    {0xFC0007FF, 0x10000295, kOnlyObjdump, kReservedIgnored},  // evfsctsi
    {0xFC0007FF, 0x100002CF, kOnlyObjdump, kTablesLack},  // efscfd: the signal-processing table lacks it
    {0xFC0007FF, 0x100002D1, kOnlyObjdump, kReservedIgnored},  // efscfsi
    {0xFC0007FF, 0x100002D5, kOnlyObjdump, kReservedIgnored},  // efsctsi
    {0xFC0007FF, 0x100002E0, kOnlyObjdump, kGatedOff},  // efdadd
    {0xFC0007FF, 0x100002E1, kOnlyObjdump, kGatedOff},  // efdsub
    {0xFC0007FF, 0x100002E4, kOnlyObjdump, kGatedOff},  // efdabs
    {0xFC0007FF, 0x100002E5, kOnlyObjdump, kGatedOff},  // efdnabs
    {0xFC0007FF, 0x100002E6, kOnlyObjdump, kGatedOff},  // efdneg
    {0xFC0007FF, 0x100002E8, kOnlyObjdump, kGatedOff},  // efdmul
    {0xFC0007FF, 0x100002E9, kOnlyObjdump, kGatedOff},  // efddiv
    {0xFC0007FF, 0x100002EC, kOnlyObjdump, kGatedOff},  // efdcmpgt
    {0xFC0007FF, 0x100002ED, kOnlyObjdump, kGatedOff},  // efdcmplt
    {0xFC0007FF, 0x100002EE, kOnlyObjdump, kGatedOff},  // efdcmpeq
    {0xFC0007FF, 0x100002EF, kOnlyObjdump, kTablesLack},  // efdcfs: the signal-processing table lacks it
    {0xFC0007FF, 0x100002F0, kOnlyObjdump, kGatedOff},  // efdcfui
    {0xFC0007FF, 0x100002F1, kOnlyObjdump, kGatedOff},  // efdcfsi
    {0xFC0007FF, 0x100002F2, kOnlyObjdump, kGatedOff},  // efdcfuf
    {0xFC0007FF, 0x100002F3, kOnlyObjdump, kGatedOff},  // efdcfsf
    {0xFC0007FF, 0x100002F4, kOnlyObjdump, kGatedOff},  // efdctui
    {0xFC0007FF, 0x100002F5, kOnlyObjdump, kGatedOff},  // efdctsi
    {0xFC0007FF, 0x100002F6, kOnlyObjdump, kGatedOff},  // efdctuf
    {0xFC0007FF, 0x100002F7, kOnlyObjdump, kGatedOff},  // efdctsf
    {0xFC0007FF, 0x100002F8, kOnlyObjdump, kGatedOff},  // efdctuiz
    {0xFC0007FF, 0x100002FA, kOnlyObjdump, kGatedOff},  // efdctsiz
    {0xFC0007FF, 0x100002FC, kOnlyObjdump, kGatedOff},  // efdtstgt
    {0xFC0007FF, 0x100002FD, kOnlyObjdump, kGatedOff},  // efdtstlt
    {0xFC0007FF, 0x100002FE, kOnlyObjdump, kGatedOff},  // efdtsteq
    {0xFC00F7C1, 0x10000341, kOnlyOurs, kReservedOrInvalid},  // update loads and stores with offset 0
    {0xFC0007FF, 0x10000443, kOnlyObjdump, kTablesLack},  // evmwlssf: the signal-processing table lacks it
    {0xFC0007FF, 0x1000044B, kOnlyObjdump, kTablesLack},  // evmwlsmf: the signal-processing table lacks it
    {0xFC0007FF, 0x10000463, kOnlyObjdump, kTablesLack},  // evmwlssfa: the signal-processing table lacks it
    {0xFC0007FF, 0x1000046B, kOnlyObjdump, kTablesLack},  // evmwlsmfa: the signal-processing table lacks it
    {0xFC0007FF, 0x100004C0, kOnlyObjdump, kReservedIgnored},  // evaddusiaaw
    {0xFC0007FF, 0x100004C1, kOnlyObjdump, kReservedIgnored},  // evaddssiaaw
    {0xFC0007FF, 0x100004C2, kOnlyObjdump, kReservedIgnored},  // evsubfusiaaw
    {0xFC0007FF, 0x100004C3, kOnlyObjdump, kReservedIgnored},  // evsubfssiaaw
    {0xFC0007FF, 0x100004C4, kOnlyObjdump, kReservedIgnored},  // evmar
    {0xFC0007FF, 0x100004C8, kOnlyObjdump, kReservedIgnored},  // evaddumiaaw
    {0xFC0007FF, 0x100004C9, kOnlyObjdump, kReservedIgnored},  // evaddsmiaaw
    {0xFC0007FF, 0x100004CA, kOnlyObjdump, kReservedIgnored},  // evsubfumiaaw
    {0xFC0007FF, 0x100004CB, kOnlyObjdump, kReservedIgnored},  // evsubfsmiaaw
    {0xFC0007FF, 0x1000054C, kName, kBinutilsName},  // evmwhumiaaw / evmwhumiaa
    {0xFC0007FF, 0x1000054D, kName, kBinutilsName},  // evmwhsmiaaw / evmwhsmiaa
    {0xFC0007FF, 0x1000054F, kName, kBinutilsName},  // evmwhsmfaaw / evmwhsmfaa
    {0xFC0007FF, 0x1000058F, kOnlyObjdump, kTablesLack},  // evmhosmfanw: the signal-processing table lacks it
    {0xFC0007FF, 0x100005CC, kName, kBinutilsName},  // evmwhumianw / evmwhumian
    {0xFC0007FF, 0x100005CD, kName, kBinutilsName},  // evmwhsmianw / evmwhsmian
    {0xFC0007FF, 0x100005CF, kName, kBinutilsName},  // evmwhsmfanw / evmwhsmfan
};

const Allowed kPairedSingleAllowed[] = {
    {0xFC0007FE, 0x10000000, kOnlyOurs, kReservedOrInvalid},  // ps_cmpu0: reserved operand field set
    {0xFC00007F, 0x1000000D, kName, kRecordBit},  // psq_lx. / psq_lx
    {0xFC00007F, 0x1000000F, kName, kRecordBit},  // psq_stx. / psq_stx
    {0xFC00003E, 0x10000018, kOnlyOurs, kReservedOrInvalid},  // ps_muls0: reserved operand field set
    {0xFC00003E, 0x1000001A, kOnlyOurs, kReservedOrInvalid},  // ps_muls1: reserved operand field set
    {0xFC00003E, 0x10000024, kOnlyOurs, kReservedOrInvalid},  // ps_div: reserved operand field set
    {0xFC00003E, 0x10000028, kOnlyOurs, kReservedOrInvalid},  // ps_sub: reserved operand field set
    {0xFC00003E, 0x1000002A, kOnlyOurs, kReservedOrInvalid},  // ps_add: reserved operand field set
    {0xFC00003E, 0x1000002C, kOnlyOurs, kReservedOrInvalid},  // dcbz_l: reserved operand field set
    {0xFC00003E, 0x10000030, kOnlyOurs, kReservedOrInvalid},  // ps_res: reserved operand field set
    {0xFC00003E, 0x10000032, kOnlyOurs, kReservedOrInvalid},  // ps_mul: reserved operand field set
    {0xFC0007FE, 0x10000034, kOnlyOurs, kReservedOrInvalid},  // ps_rsqrte: reserved operand field set
    {0xFC0007FE, 0x10000040, kOnlyOurs, kReservedOrInvalid},  // ps_cmpo0: reserved operand field set
    {0xFC00007F, 0x1000004D, kName, kRecordBit},  // psq_lux. / psq_lux
    {0xFC00007F, 0x1000004F, kName, kRecordBit},  // psq_stux. / psq_stux
    {0xFC0007FE, 0x10000050, kOnlyOurs, kReservedOrInvalid},  // ps_neg: reserved operand field set
    {0xFC0007FE, 0x10000080, kOnlyOurs, kReservedOrInvalid},  // ps_cmpu1: reserved operand field set
    {0xFC0007FE, 0x10000090, kOnlyOurs, kReservedOrInvalid},  // ps_mr: reserved operand field set
    {0xFC0007FE, 0x100000C0, kOnlyOurs, kReservedOrInvalid},  // ps_cmpo1: reserved operand field set
    {0xFC0007FE, 0x10000110, kOnlyOurs, kReservedOrInvalid},  // ps_nabs: reserved operand field set
    {0xFC0007FE, 0x10000210, kOnlyOurs, kReservedOrInvalid},  // ps_abs: reserved operand field set
};

const Allowed kMultiplyAccumulateAllowed[] = {
    {0xFC00003E, 0x10000006, kOnlyObjdump, kTablesLack},  // udi0fcm to udi15fcm (but udi9fcm): user-defined rows
    {0xFC0007FE, 0x10000648, kOnlyObjdump, kTablesLack},  // udi9fcm
};
