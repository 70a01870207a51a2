#include "support/dos_program.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/program_run.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The copy loop: for each entry of the table (source name, target name,
// 32-bit offset, 32-bit length) open, seek, create, then read and write up
// to 32K at a time until the length is done or the source ends.
const char kProgram[] = R"(bits 16
org 0
hdr:
  db 'MZ'
  dw (fileend - hdr) % 512
  dw (fileend - hdr + 511) / 512
  dw 0
  dw 2
  dw 0x1000
  dw 0xFFFF
  dw 0
  dw 0xFFFE
  dw 0
  dw start - image
  dw 0
  dw 0x1C
  dw 0
  times 32 - ($ - hdr) db 0
image:
start:
  mov ax, cs
  mov ds, ax
  mov si, copies - image
next:
  mov dx, [si]
  or dx, dx
  jz done
  mov ax, 0x3D00
  int 0x21
  jc fail
  mov [src - image], ax
  mov bx, ax
  mov dx, [si + 4]
  mov cx, [si + 6]
  mov ax, 0x4200
  int 0x21
  jc fail
  mov dx, [si + 2]
  xor cx, cx
  mov ah, 0x3C
  int 0x21
  jc fail
  mov [dst - image], ax
  mov ax, [si + 8]
  mov [remlo - image], ax
  mov ax, [si + 10]
  mov [remhi - image], ax
.more:
  mov cx, 0x8000
  cmp word [remhi - image], 0
  jne .full
  cmp [remlo - image], cx
  jae .full
  mov cx, [remlo - image]
.full:
  jcxz .close
  mov bx, [src - image]
  mov dx, buf - image
  mov ah, 0x3F
  int 0x21
  jc fail
  or ax, ax
  jz .close
  mov cx, ax
  mov bx, [dst - image]
  mov dx, buf - image
  mov ah, 0x40
  int 0x21
  jc fail
  sub [remlo - image], ax
  sbb word [remhi - image], 0
  jmp .more
.close:
  mov bx, [src - image]
  mov ah, 0x3E
  int 0x21
  mov bx, [dst - image]
  mov ah, 0x3E
  int 0x21
  add si, 12
  jmp next
done:
  mov ax, 0x4C00
  int 0x21
fail:
  mov ax, 0x4C01
  int 0x21
src: dw 0x9090
dst: dw 0x9090
remlo: dw 0x9090
remhi: dw 0x9090
)";

}  // namespace

bool programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

Bytes assembleDosCopier(const std::vector<DosCopy>& copies, const std::vector<std::pair<size_t, Bytes>>& placed,
                        std::string* log) {
  const ScratchFolder work;
  std::string source = kProgram;
  source += "copies:\n";
  for (size_t i = 0; i < copies.size(); ++i)
    source += "  dw from" + std::to_string(i) + " - image, to" + std::to_string(i) + " - image\n  dd " +
              std::to_string(copies[i].offset) + ", " + std::to_string(copies[i].length) + "\n";
  source += "  dw 0\n";
  for (size_t i = 0; i < copies.size(); ++i)
    source += "from" + std::to_string(i) + ": db '" + copies[i].from + "', 0\nto" + std::to_string(i) + ": db '" +
              copies[i].to + "', 0\n";
  source += "buf:\n  times 0x8000 db 0x90\n";
  std::vector<std::pair<size_t, Bytes>> sorted = placed;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const std::string name = "placed" + std::to_string(i) + ".bin";
    work.write(name, sorted[i].second);
    source += "  times " + std::to_string(sorted[i].first) + " - ($ - image) db 0x90\n  incbin \"" + work.file(name) +
              "\"\n";
  }
  source += "  times 16 db 0x90\nfileend:\n";
  work.write("program.asm", source);
  const std::string command = "nasm -f bin -o '" + work.file("program.exe") + "' '" + work.file("program.asm") +
                              "' > '" + work.file("nasm.log") + "' 2>&1";
  const int status = std::system(command.c_str());
  if (log) *log = readText(work.file("nasm.log"));
  if (status != 0) return {};
  return work.read("program.exe");
}
