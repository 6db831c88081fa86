; mapper4_split.s: an MMC3 cartridge that reads a tag from each 8 KB bank switched in at $8000
; into TAGS, then splits the screen every frame: the vertical-blank handler shows CHR page 8
; at $0000 and arms the line counter, whose interrupt switches to page 20 for the lower half.
.include "mapper_screen.inc"

BANKS      = 14
SPLIT_LINE = 120
IRQ_COUNT  = $0310       ; interrupts taken
NMI_COUNT  = $0311       ; vertical blanks seen

.segment "HEADER"
    .byte "NES", $1A, 8, 4, $40, $00

.repeat BANKS, n
    .segment .sprintf("BANK%d", n)
        .byte $80 + n * 3
.endrepeat

; Points the 2 KB bank R0 (PPU $0000-$07FF) at the 1 KB CHR page given.
.macro show_page page
    lda #0
    sta $8000
    lda #page
    sta $8001
.endmacro

.segment "CODE"
reset:
    start_up
    ldx #0
:   lda #6               ; R6: the bank at $8000
    sta $8000
    stx $8001
    lda $8000
    sta TAGS, x
    inx
    cpx #BANKS
    bne :-

    show_page 8
    jsr wait_vblank
    lda #1
    ldx #BANKS
    jsr draw_screen
    lda #$80             ; NMI at each vertical blank
    sta PPUCTRL
    cli
forever:
    jmp forever

nmi:
    pha
    show_page 8
    lda #SPLIT_LINE
    sta $C000
    sta $C001            ; reload in vertical blank: the request ends line SPLIT_LINE - 1
    sta $E001
    inc NMI_COUNT
    pla
    rti

irq:
    pha
    sta $E000            ; acknowledge, and no more this frame
    show_page 20
    inc IRQ_COUNT
    pla
    rti

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
    chr_banks 8
