; mapper1_banks.s: an MMC1 cartridge that loads its registers bit by bit, reads a tag from each
; 16 KB bank switched in at $8000 into TAGS, and shows the tags with patterns from 4 KB CHR
; bank 5.
.include "mapper_screen.inc"

BANKS = 7

.segment "HEADER"
    .byte "NES", $1A, 8, 4, $10, $00

.repeat BANKS, n
    .segment .sprintf("BANK%d", n)
        .byte $30 + n * 5
.endrepeat

; Loads an MMC1 register from A, low bit first.
.macro mmc1_load address
    .repeat 4
        sta address
        lsr a
    .endrepeat
    sta address
.endmacro

.segment "CODE"
reset:
    start_up
    lda #$80            ; start the serial load afresh
    sta $8000
    lda #$1E            ; 4 KB CHR, 16 KB PRG switched at $8000, vertical
    mmc1_load $8000

    ldx #0
:   txa
    mmc1_load $E000
    lda $8000
    sta TAGS, x
    inx
    cpx #BANKS
    bne :-

    lda #5
    mmc1_load $A000     ; background patterns at $0000
    lda #2
    mmc1_load $C000
    jsr wait_vblank
    lda #1
    ldx #BANKS
    jsr draw_screen
forever:
    jmp forever

nothing:
    rti

.segment "VECTORS"
    .word nothing, reset, nothing

.segment "CHARS"
    chr_banks 8
