; mapper2_banks.s: a UxROM cartridge with CHR RAM. From each 16 KB bank switched in at $8000
; it reads a tag into TAGS and copies the tile pattern that follows into CHR RAM as tile
; number tag, then shows the tags.
.include "mapper_screen.inc"

BANKS = 7

.segment "HEADER"
    .byte "NES", $1A, 8, 0, $21, $00

; Bank n: tag n + 1, then a pattern of bars n + 1 pixels wide.
.repeat BANKS, n
    .segment .sprintf("BANK%d", n)
        .byte n + 1
        .repeat 8
            .byte ($FF << (7 - n)) & $FF
        .endrepeat
        .repeat 8
            .byte $0F
        .endrepeat
.endrepeat

.segment "CODE"
reset:
    start_up
    ldx #0
bank:
    txa
    sta bank_numbers, x  ; the ROM holds the value written, as the board needs
    lda $8000
    sta TAGS, x
    asl a                ; the tile's pattern address: tag x 16
    asl a
    asl a
    asl a
    tay
    lda #0
    sta PPUADDR
    sty PPUADDR
    ldy #0
:   lda $8001, y
    sta PPUDATA
    iny
    cpy #16
    bne :-
    inx
    cpx #BANKS
    bne bank

    jsr wait_vblank
    lda #0
    ldx #BANKS
    jsr draw_screen
forever:
    jmp forever

nothing:
    rti

bank_numbers:
    .byte 0, 1, 2, 3, 4, 5, 6

.segment "VECTORS"
    .word nothing, reset, nothing
