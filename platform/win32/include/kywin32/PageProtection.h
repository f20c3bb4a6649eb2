#pragma once
// Page protections shared by virtual memory and file mappings.
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
