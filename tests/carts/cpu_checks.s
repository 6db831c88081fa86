.segment "HEADER"
.byte "NES",$1A,2,1,0,0
.segment "VECTORS"
.word 0,0,0
