; Music and sound effects for the demo cartridge.
; The tune lands here: these are placeholders until the music is written.
; Zero page $F0-$FF and RAM $0700-$07FF belong to the music.

.export music_init, music_tick, sound_effect

.segment "CODE"

; Called once at start, before rendering is switched on.
music_init:
    rts

; Called once per frame from the NMI handler.
music_tick:
    rts

; Called when the player presses A.
sound_effect:
    rts
