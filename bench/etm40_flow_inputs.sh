#!/usr/bin/env bash
# Inputs of the ETMv4 program-flow benchmark in folder $2 from the OpenCSD snapshot folder $1 (bugfix-exact-match):
# each memory dump of cpu_0 made into an ELF image linked at its address, a platform description of the six
# trace units (trace IDs 0x10 to 0x1A) with those images, and the trace buffer repeated 16 times.
set -euo pipefail
snapshot=$1 out=$2
mkdir -p "$out"
images=""
n=0
while read -r file address; do
  base="$out/image$n"
  cp "$snapshot/$file" "$base.bin"
  llvm-objcopy-14 -I binary -O elf64-littleaarch64 --rename-section=.data=.text,alloc,load,readonly,code \
    "$base.bin" "$base.o"
  ld.lld -Ttext="$address" "$base.o" -o "$base.elf" 2> /dev/null
  images+="<FileAttribute><Name>Image $n</Name><DefaultValue>$base.elf</DefaultValue></FileAttribute>"
  n=$((n + 1))
done < <(awk -F= '/^file=/{f=$2} /^address=/{print f, $2}' "$snapshot/cpu_0.ini")
cores=""
for id in 16 18 20 22 24 26; do
  cores+="<ConfigBlock><Name>cpu_$id</Name><UInt32Attribute><Name>ATB ID</Name><DefaultValue>$id</DefaultValue>"
  cores+="</UInt32Attribute><StringAttribute><Name>Decoder ID</Name><DefaultValue>ETM</DefaultValue>"
  cores+="</StringAttribute><StringAttribute><Name>UI Name</Name><DefaultValue>Cortex-A53 $id</DefaultValue>"
  cores+="</StringAttribute><EnumAttribute><Name>TraceScenario</Name><DefaultValue>InstructionTrace</DefaultValue>"
  cores+="<EnumValues>InstructionTrace</EnumValues></EnumAttribute><ConfigBlock><Name>Target Images</Name>"
  cores+="<Mutable>true</Mutable>$images</ConfigBlock></ConfigBlock>"
done
echo "<VEXAOV><Configuration><Name>b</Name><Version>1.0</Version><ConfigBlock><Name>Trace Generators</Name>"\
"<ConfigBlock><Name>CORE</Name>$cores</ConfigBlock></ConfigBlock></Configuration></VEXAOV>" > "$out/platform.xml"
for i in $(seq 16); do cat "$snapshot/cstrace.bin"; done > "$out/cstrace16.bin"
