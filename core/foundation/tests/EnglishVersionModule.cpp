// A module whose version resource has an English translation only.
__attribute__((section(".kyversion"), used)) static const char kyVersionBlock[] =
    "KYVERSION 1\nFILEVERSION 5.6.7.8\nPRODUCTVERSION 5.6.7.8\nTYPE dll\nBLOCK 040904e4\nFileVersion=5.6.7.8\n"
    "ProductName=Fixture\n";
